// Building the preview of one entry, as the preview window does when an entry is
// selected: the header, the recognised-content panels, the image and the text,
// laid out, and the first screenful painted. Defaults on (long texts cut at 25,000
// characters). An image is decoded off the main thread: "image shown" is the time
// until it is in place and painted. "cold" is the first build of an entry (its
// text laid out, its image decoded for the first time), after one short preview
// has paid what the process pays once; "warm" is the median of five later builds.

#include "benchreport.h"
#include "support/historyfixture.h"
#include "support/previewfixture.h"

#include "platform/memory/scriptedalertpresenter.h"
#include "preview/previewcontentview.h"
#include "preview/previewimageview.h"
#include "preview/previewview.h"
#include "preview/windowvisibility.h"
#include "ui/imagecache.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int megabyte = 1 << 20;
constexpr int warmRuns = 5;

void figure(const QString &name, double milliseconds, const char *goal)
{
    BenchReport::figure(name, milliseconds, "ms", goal ? QString::fromLatin1(goal) : QString());
}

QString prose(qsizetype size)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog, 42 times. ");
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += (text.size() / sentence.size()) % 12 == 11 ? QStringLiteral("\n") : sentence;
    text.truncate(size);
    return text;
}

QString base64Blob(qsizetype size)
{
    QByteArray bytes(size * 3 / 4, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return QString::fromLatin1(bytes.toBase64());
}

QString minifiedJson(qsizetype size)
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < size; ++i) {
        if (i > 0)
            text += u',';
        text += QStringLiteral(R"({"id":%1,"name":"item %1","tags":["a","b"],"ok":true,"v":-1.5e3})").arg(i);
    }
    return text + u']';
}

// A photograph-like picture: smooth gradients with noise, which compresses about as badly as a photo.
QByteArray picture(const QSize &size, const char *format, int noise)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator generator(11);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = (x * 255 / size.width() + int(generator.bounded(noise))) & 0xFF;
            const int g = (y * 255 / size.height() + int(generator.bounded(noise))) & 0xFF;
            const int b = ((x + y) * 127 / size.width() + int(generator.bounded(noise))) & 0xFF;
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, qstrcmp(format, "JPEG") == 0 ? 90 : -1);
    return bytes;
}

struct Case
{
    QString name;
    ItemData data;
    const char *goal;
};

class Bench
{
public:
    Bench() : history(PreviewFixture::allDetectors(PreviewFixture::fixedLocale("en_US", "UTC")))
    {
        history.storeEntries({QStringLiteral("x")});
        history.build();
        PreviewFixture::waitForFirstResults(*history.model);
        view = std::make_unique<PreviewView>(PreviewView::Collaborators{
            *history.model, visibility, history.notifications, history.settings, imageCache, clipboard, alerts, roles,
            roles, PreviewFixture::fixedLocale("en_US", "UTC")});
        view->resize(PreviewView::fixedWidth, 445);
        visibility.setVisible(true);
        small = history.model->items().constFirst();
    }

    struct Timing
    {
        double built = 0;  // selected, built, laid out, first screenful painted
        double shown = 0;  // and the image decoded off the main thread, in place and painted
    };

    Timing build(const ClipboardItemViewModelPtr &item)
    {
        history.model->setSelectedItem(small);
        QCoreApplication::processEvents();
        QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
        Timing timing;
        QElapsedTimer timer;
        timer.start();
        history.model->setSelectedItem(item);
        QCoreApplication::processEvents();
        view->render(&frame);
        timing.built = double(timer.nsecsElapsed()) / 1e6;
        if (PreviewImageView *image = view->content() ? view->content()->imageView() : nullptr) {
            while (image->isLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            view->render(&frame);
        }
        timing.shown = double(timer.nsecsElapsed()) / 1e6;
        return timing;
    }

    void run(const Case &entry)
    {
        // The list's search selects the new entry when it delivers: out of sight, so
        // that nothing of it is built before the first timed build.
        visibility.setVisible(false);
        history.model->insertItem(std::make_shared<ClipboardItem>(entry.data, std::nullopt, std::nullopt,
                                                                  QDateTime::currentDateTimeUtc()));
        PreviewFixture::waitForFirstResults(*history.model);
        history.model->setSelectedItem(small);
        visibility.setVisible(true);
        const ClipboardItemViewModelPtr item = history.model->items().constFirst();
        const bool image = entry.data.constFirst().type != PasteboardType::string;
        const Timing cold = build(item);
        if (!view->content() || (image && !view->content()->imageView()->hasImage())) {
            std::printf("!! %s: the preview shows nothing of it\n", qPrintable(entry.name));
            std::exit(1);
        }
        std::vector<Timing> warm;
        for (int i = 0; i < warmRuns; ++i)
            warm.push_back(build(item));
        const auto median = [&warm](double Timing::*part) {
            std::vector<double> values;
            for (const Timing &timing : warm)
                values.push_back(timing.*part);
            return BenchReport::percentile(values, 0.5);
        };
        figure(entry.name + QStringLiteral(", built, cold"), cold.built, entry.goal);
        figure(entry.name + QStringLiteral(", built, warm (median of 5)"), median(&Timing::built), entry.goal);
        if (image) {
            figure(entry.name + QStringLiteral(", image shown, cold"), cold.shown, nullptr);
            figure(entry.name + QStringLiteral(", image shown, warm (median of 5)"), median(&Timing::shown), nullptr);
        }
    }

    HistoryFixture::Fixture history;
    PreviewFixture::BoardClipboard clipboard;
    ScriptedAlertPresenter alerts;
    PreviewFixture::WindowRoles roles;
    WindowVisibility visibility;
    ImageCache imageCache{history.workspace};
    std::unique_ptr<PreviewView> view;
    ClipboardItemViewModelPtr small;
};

ItemData text(const QString &value)
{
    return {{PasteboardType::string, value.toUtf8()}};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    diagnostics::setSink([](const QString &) {});
    BenchReport::loadAverage("start");

    const QByteArray png8 = picture({2400, 1600}, "PNG", 48);
    const QByteArray png4k = picture({3840, 2160}, "PNG", 16);
    const QByteArray jpeg = picture({4200, 2800}, "JPEG", 64);
    std::printf("images: PNG 2400x1600 %.1f MB, PNG 3840x2160 %.1f MB, JPEG 4200x2800 %.1f MB\n",
                png8.size() / double(megabyte), png4k.size() / double(megabyte), jpeg.size() / double(megabyte));

    Bench bench;
    // What the first preview of the process pays once (fonts, ICU's rules), apart.
    bench.history.model->insertItem(std::make_shared<ClipboardItem>(text(QStringLiteral("warm-up")), std::nullopt,
                                                                    std::nullopt, QDateTime::currentDateTimeUtc()));
    PreviewFixture::waitForFirstResults(*bench.history.model);
    figure(QStringLiteral("first preview of the process (one short line)"),
           bench.build(bench.history.model->items().constFirst()).built, nullptr);
    const std::vector<Case> cases{
        {QStringLiteral("1 MB prose"), text(prose(megabyte)), "50 ms"},
        {QStringLiteral("1 MB base64 blob (one token)"), text(base64Blob(megabyte)), "50 ms"},
        {QStringLiteral("1 MB minified JSON (panel + one line)"), text(minifiedJson(megabyte)), "50 ms"},
        {QStringLiteral("date with its panel"), text(QStringLiteral("2023-11-14T22:13:20Z")), nullptr},
        {QStringLiteral("PNG 2400x1600"), {{PasteboardType::png, png8}}, "150 ms"},
        {QStringLiteral("PNG 3840x2160"), {{PasteboardType::png, png4k}}, nullptr},
        {QStringLiteral("JPEG 4200x2800"), {{PasteboardType::jpeg, jpeg}}, nullptr},
    };
    for (const Case &entry : cases)
        bench.run(entry);
    BenchReport::loadAverage("end");
    return 0;
}
