// resourcetool acknowledgements <libraries.tsv> <out.pdf>
// resourcetool compare-images <a.png> <b.png> [tolerance]
#include "acknowledgements.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Prints both forms and returns 2, which main returns for any arguments that match neither
// command.
int usage()
{
    std::fputs("usage: resourcetool acknowledgements <libraries.tsv> <out.pdf>\n"
               "       resourcetool compare-images <a.png> <b.png> [tolerance]\n",
               stderr);
    return 2;
}

// Same size, and no colour channel of any pixel further apart than the tolerance.
int compareImages(const QString &first, const QString &second, int tolerance)
{
    // Both images are converted to ARGB32, so every pixel reads as one QRgb whatever the file's
    // format. A file that cannot be read gives a null image.
    const QImage a = QImage(first).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(second).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(a.isNull() ? first : second));
        return 1;
    }
    if (a.size() != b.size()) {
        std::fprintf(stderr, "%s: %dx%d, %s: %dx%d\n", qPrintable(first), a.width(), a.height(), qPrintable(second),
                     b.width(), b.height());
        return 1;
    }
    // worst is the largest difference in any single channel over all pixels. For example, (10, 20,
    // 30, 255) against (12, 19, 30, 255) gives 2, which passes the default tolerance of 2.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    if (worst > tolerance) {
        std::fprintf(stderr, "%s and %s differ by up to %d per channel\n", qPrintable(first), qPrintable(second), worst);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == u"acknowledgements") {
            Acknowledgements::writePdf(Acknowledgements::readList(args[1]), args[2]);
            return 0;
        }
        // toInt returns 0 for text that is not a number, so a bad tolerance demands an exact
        // match.
        if ((args.size() == 3 || args.size() == 4) && args[0] == u"compare-images")
            return compareImages(args[1], args[2], args.size() == 4 ? args[3].toInt() : 2);
    } catch (const std::exception &error) {
        // Errors thrown by readList or writePdf end here with status 1.
        std::fprintf(stderr, "resourcetool: %s\n", error.what());
        return 1;
    }
    return usage();
}
