/*
 * Checks the program's shipped resources against the formats and limits the program relies on, and
 * checks the build and install trees that carry them. Data-driven slots build one row per image,
 * symbol, sound or video from the ResourceNames tables, so a name added to a table is tested
 * without changing this file. Small parsers in the anonymous namespace read WAV chunks and
 * top-level MP4 boxes straight from bytes, and SVGs are drawn with QSvgRenderer so their pixels
 * can be counted. Other slots run pdftotext, readelf, dpkg and cmake through run() and match their
 * output against the tab-separated tables under resources/acknowledgements.
 */
#include "vocabulary/colorassets.h"
#include "vocabulary/resourcenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// Paths fixed when the test is built; the tests below reach the source resources, the build tree
// and the built program through them.
const QString sourceDir = QStringLiteral(QUOBBLE_SOURCE_DIR);
const QString binaryDir = QStringLiteral(QUOBBLE_BINARY_DIR);
const QString executable = QStringLiteral(QUOBBLE_EXECUTABLE);

// Outcome of one external command: ok only for a normal exit with status 0; output holds standard
// output, error the reason for a failure.
struct ProcessResult
{
    bool ok = false;
    QByteArray output;
    QString error;
};

// Runs a program and waits up to timeoutMs. On a timeout the process is killed and waited for so
// it is not left running, and the result comes back with ok false and empty output. Standard error
// is read only when the command fails, to build the message.
ProcessResult run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs)) {
        result.error = program + QStringLiteral(" did not finish: ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok)
        result.error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Rows of a tab-separated list under resources/acknowledgements, comments skipped.
QList<QStringList> readTable(const QString &name)
{
    QFile file(sourceDir + QStringLiteral("/resources/acknowledgements/") + name);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        // Trimming also strips tabs at the ends of the line, so an empty last column disappears
        // from the split row.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            rows.append(line.split(u'\t'));
    }
    return rows;
}

// Returns a size-by-size transparent image; an SVG that fails to load leaves it fully transparent,
// so the pixel-counting checks fail rather than this helper.
QImage render(const QString &path, int size)
{
    QSvgRenderer renderer(path);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// WCAG relative luminance of an sRGB colour.
double luminance(QRgb rgb)
{
    // sRGB value to linear light: values at or below 0.04045 take the straight segment, others the
    // power curve, e.g. 128/255 ≈ 0.502 becomes about 0.216.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// WCAG contrast ratio, lighter over darker, each plus 0.05, so it runs from 1 for equal colours to
// 21 for white on black (1.05 / 0.05).
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A 16-bit PCM WAV file: the format fields and the samples.
struct Wave
{
    bool valid = false;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    QList<qint16> samples;

    // Counts all samples, so this is the duration only for a mono file, which the sound test
    // requires; a zero sample rate gives 0 instead of dividing by zero.
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
};

// Walks the RIFF chunks after the 12-byte header. Each chunk is a 4-byte id and a little-endian
// size; a size running past the end stops the walk and returns what was found so far. A data chunk
// is read only after a fmt chunk with 16 bits per sample, and that data chunk is what sets valid.
Wave readWave(const QString &path)
{
    Wave wave;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wave;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wave;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        if (body + qsizetype(size) > bytes.size())
            return wave;
        // Fields at fixed offsets in the fmt body: format tag at 0, channels at 2, sample rate at
        // 4, bits per sample at 14; the byte rate and block alignment between them are not read.
        if (id == "fmt " && size >= 16) {
            wave.format = qFromLittleEndian<quint16>(bytes.constData() + body);
            wave.channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            wave.sampleRate = qFromLittleEndian<quint32>(bytes.constData() + body + 4);
            wave.bitsPerSample = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat && wave.bitsPerSample == 16) {
            // Reads whole 16-bit samples; a trailing odd byte is skipped.
            for (quint32 i = 0; i + 1 < size; i += 2)
                wave.samples.append(qFromLittleEndian<qint16>(bytes.constData() + body + i));
            wave.valid = true;
        }
        // Chunks are padded to an even length, so a 7-byte chunk at offset 12 puts the next id at
        // 12 + 8 + 7 + 1 = 28.
        at = body + size + (size & 1);
    }
    return wave;
}

// Root mean square of the samples, and 0 for an empty list.
double rms(const QList<qint16> &samples)
{
    double sum = 0;
    for (const qint16 s : samples)
        sum += double(s) * s;
    return samples.isEmpty() ? 0 : std::sqrt(sum / samples.size());
}

// Images first, then symbols, as views into the ResourceNames tables.
QList<QLatin1StringView> imageAndSymbolNames()
{
    QList<QLatin1StringView> names(ResourceNames::images.begin(), ResourceNames::images.end());
    names.append(QList<QLatin1StringView>(ResourceNames::symbols.begin(), ResourceNames::symbols.end()));
    return names;
}

// Linear search of the symbol table; it decides both the resource path and whether the no-colour
// rule applies.
bool isSymbol(QLatin1StringView name)
{
    return std::find(ResourceNames::symbols.begin(), ResourceNames::symbols.end(), name) != ResourceNames::symbols.end();
}

QString resourcePath(QLatin1StringView name)
{
    return isSymbol(name) ? ResourceNames::symbolPath(name) : ResourceNames::imagePath(name);
}

// The shared-data files every tree must hold: the PDF and the videos.
QStringList expectedSharedFiles()
{
    QStringList files{ResourceNames::acknowledgementsFileName()};
    for (const QLatin1StringView name : ResourceNames::videos)
        files.append(ResourceNames::videoFileName(name));
    return files;
}

QString sourceVideoPath(QLatin1StringView name)
{
    return sourceDir + QStringLiteral("/resources/videos/") + ResourceNames::videoFileName(name);
}

// The top-level boxes of an MP4 file, in order, with their bodies.
struct Box
{
    QByteArray type;
    QByteArray body;
};

// Splits a file into its top-level boxes. A 32-bit size of 1 means a 64-bit size follows the type,
// giving a 16-byte header; 0 means the box runs to the end of the file. A size below its header or
// past the end empties the whole result, so callers find neither moov nor mdat. For example a size
// of 1 with fewer than 16 bytes left stays 1, is below the 8-byte header, and returns {}.
QList<Box> topLevelBoxes(const QByteArray &bytes)
{
    QList<Box> boxes;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        quint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        qsizetype header = 8;
        if (size == 1 && at + 16 <= bytes.size()) {
            size = qFromBigEndian<quint64>(bytes.constData() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < quint64(header) || at + qsizetype(size) > bytes.size())
            return {}; // truncated or not an MP4
        // The type is the 4 bytes after the size; the body starts after the header, so a 64-bit
        // size is not part of it.
        boxes.append({bytes.mid(at + 4, 4), bytes.mid(at + header, qsizetype(size) - header)});
        at += qsizetype(size);
    }
    return boxes;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    // Four sizes per name, with rows labelled like name@20.
    void imagesRenderAtEverySize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("symbol");
        QTest::addColumn<int>("size");
        for (const QLatin1StringView name : imageAndSymbolNames()) {
            for (const int size : {14, 20, 26, 50})
                QTest::addRow("%s@%d", name.data(), size) << resourcePath(name) << isSymbol(name) << size;
        }
    }
    void imagesRenderAtEverySize()
    {
        QFETCH(QString, path);
        QFETCH(bool, symbol);
        QFETCH(int, size);

        QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not in the resources")));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        const QRectF box = renderer.viewBoxF();
        // render() always draws into a square image.
        QVERIFY2(qFuzzyCompare(box.width(), box.height()), "the view box must be square");

        const QImage image = render(path, size);
        int painted = 0;
        int coloured = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                ++painted;
                // Colour means any non-zero red, green or blue, so faint antialiased edges count
                // too.
                if (qRed(pixel) || qGreen(pixel) || qBlue(pixel))
                    ++coloured;
            }
        }
        // More painted pixels than the side length, e.g. over 14 of the 196 pixels at size 14; any
        // alpha above 0 counts as painted.
        QVERIFY2(painted > size, "draws (almost) nothing");
        // Views tint symbols with SourceIn: any colour but black would show.
        if (symbol)
            QCOMPARE(coloured, 0);
    }

    // Qt Svg and librsvg (which made the hicolor PNGs) must draw the icon alike.
    void appIconDrawsAlikeInQtAndRsvg_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {32, 128})
            QTest::addRow("%d", size) << size;
    }
    void appIconDrawsAlikeInQtAndRsvg()
    {
        QFETCH(int, size);
        const QString png = sourceDir
            + QStringLiteral("/resources/icons/hicolor/%1x%1/apps/com.morvane.Quobble.png").arg(size);
        // Both images go to ARGB32 so pixel() gives values that compare channel by channel.
        const QImage fromRsvg = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(fromRsvg.size(), QSize(size, size));
        const QImage fromQt = render(ResourceNames::imagePath(ResourceNames::AppIcon), size)
                                  .convertToFormat(QImage::Format_ARGB32);
        double total = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = fromRsvg.pixel(x, y);
                const QRgb b = fromQt.pixel(x, y);
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                    + std::abs(qAlpha(a) - qAlpha(b));
            }
        }
        // Mean absolute difference per channel on the 0–255 scale: at size 32 the total is divided
        // by 32 × 32 × 4 = 4096 values, so a total of 12288 gives 3 and fails.
        const double meanDifference = total / (size * size * 4);
        qInfo("mean channel difference %.2f", meanDifference);
        QVERIFY2(meanDifference < 3, qPrintable(QStringLiteral("mean channel difference %1").arg(meanDifference)));
    }

    // An XEmbed tray paints over a panel colour we cannot read: the tray images
    // need both light and dark parts to read on either.
    void trayImagesReadOnLightAndDarkPanels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("MenuBarImage") << ResourceNames::imagePath(ResourceNames::MenuBarImage);
        QTest::newRow("MenuBarImageIncognito") << ResourceNames::imagePath(ResourceNames::MenuBarImageIncognito);
    }
    void trayImagesReadOnLightAndDarkPanels()
    {
        QFETCH(QString, path);
        // Rendered at 24 px; only pixels with alpha of at least 200 are judged, so antialiased
        // edges neither help nor hurt.
        const QImage image = render(path, 24).convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, light = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 200)
                    continue;
                ++opaque;
                const double l = luminance(pixel);
                light += l > 0.6;
                dark += l < 0.05;
            }
        }
        QVERIFY(opaque > 100);
        // light * 5 > opaque means more than a fifth: with 300 opaque pixels at least 61 must have
        // luminance above 0.6, and likewise 61 below 0.05 for the next check.
        QVERIFY2(light * 5 > opaque, "too little light area for a dark panel");
        QVERIFY2(dark * 5 > opaque, "too little dark area for a light panel");
    }

    void trayImagesDifferInShape()
    {
        const QImage normal = render(ResourceNames::imagePath(ResourceNames::MenuBarImage), 24);
        const QImage incognito = render(ResourceNames::imagePath(ResourceNames::MenuBarImageIncognito), 24);
        // Compare the dark drawing inside the glyph: a recoloured copy would match it.
        int differing = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x)
                differing += (luminance(normal.pixel(x, y)) < 0.2) != (luminance(incognito.pixel(x, y)) < 0.2);
        }
        // More than 40 of the 576 pixels must differ.
        QVERIFY2(differing > 40, qPrintable(QString::number(differing)));
    }

    void soundsHaveTheirFormat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("maximumSeconds");
        for (const QLatin1StringView name : ResourceNames::sounds) {
            QTest::addRow("%s", name.data())
                << ResourceNames::soundPath(name) << (name == ResourceNames::clipboardActivatedSound ? 0.2 : 0.4);
        }
    }
    void soundsHaveTheirFormat()
    {
        QFETCH(QString, path);
        QFETCH(double, maximumSeconds);

        const Wave wave = readWave(path);
        QVERIFY2(wave.valid, qPrintable(path + QStringLiteral(" is not a 16-bit PCM WAV")));
        QCOMPARE(wave.format, quint16(1));
        QCOMPARE(wave.channels, quint16(1));
        QCOMPARE(wave.sampleRate, quint32(44100));
        QCOMPARE(wave.bitsPerSample, quint16(16));
        // Longer than 0.05 s, so a nearly empty data chunk fails.
        QVERIFY(wave.seconds() > 0.05);
        QVERIFY2(wave.seconds() <= maximumSeconds, qPrintable(QString::number(wave.seconds())));

        int peak = 0;
        for (const qint16 s : wave.samples)
            peak = std::max(peak, std::abs(int(s)));
        QVERIFY2(peak <= 16423, "peak above -6 dBFS"); // 0.5012 of full scale
        // Faded in and out: no step at either end to click.
        QVERIFY(std::abs(wave.samples.constFirst()) < 330);
        QVERIFY(std::abs(wave.samples.constLast()) < 330);
    }

    void soundsAreAboutEquallyLoud()
    {
        QList<double> levels;
        for (const QLatin1StringView name : ResourceNames::sounds)
            levels.append(20 * std::log10(rms(readWave(ResourceNames::soundPath(name)).samples) + 1));
        const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
        QVERIFY2(*loudest - *quietest < 3, qPrintable(QStringLiteral("%1 dB apart").arg(*loudest - *quietest)));
    }

    // QSoundEffect decodes the file on its own; Ready does not need an audio device.
    void soundsLoadInQSoundEffect_data()
    {
        QTest::addColumn<QString>("path");
        for (const QLatin1StringView name : ResourceNames::sounds)
            QTest::addRow("%s", name.data()) << ResourceNames::soundPath(name);
    }
    void soundsLoadInQSoundEffect()
    {
        QFETCH(QString, path);
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc") + path));
        // Waits for either end state, so a decode failure ends the wait early and the next
        // comparison reports Error rather than a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error,
                                 10000);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
    }

    void colourContrast_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("against");
        QTest::addColumn<double>("minimum");

        // Fusion's window colour in each scheme.
        const QRgb lightWindow = qRgb(0xEF, 0xEF, 0xEF);
        const QRgb darkWindow = qRgb(0x35, 0x35, 0x35);
        const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
        using ColorAssets::AccentColor;
        using ColorAssets::HighlightColor;
        QTest::newRow("white on HighlightColor, light") << QRgb(HighlightColor.light) << white << 4.5;
        QTest::newRow("white on HighlightColor, dark") << QRgb(HighlightColor.dark) << white << 4.5;
        QTest::newRow("AccentColor on the window, light") << QRgb(AccentColor.light) << lightWindow << 3.0;
        QTest::newRow("AccentColor on the window, dark") << QRgb(AccentColor.dark) << darkWindow << 3.0;
    }
    void colourContrast()
    {
        QFETCH(QRgb, colour);
        QFETCH(QRgb, against);
        QFETCH(double, minimum);
        // Full opacity is required since contrast() ignores alpha.
        QCOMPARE(qAlpha(colour), 255);
        const double ratio = contrast(colour, against);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    void acknowledgementsNameEveryLibrary()
    {
        const QString pdf = ResourceNames::sharedDataDirectory(QFileInfo(executable).absolutePath()) + u'/'
            + ResourceNames::acknowledgementsFileName();
        QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: scripts/setup installs poppler-utils");
        // Text goes to standard output (the trailing "-") as UTF-8, and is simplified so line
        // breaks in the PDF do not split the names searched for.
        const ProcessResult text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                                     QStringLiteral("-")});
        QVERIFY2(text.ok, qPrintable(text.error));
        const QString content = QString::fromUtf8(text.output).simplified();
        QVERIFY(content.startsWith(QStringLiteral("Acknowledgements")));

        const QList<QStringList> libraries = readTable(QStringLiteral("libraries.tsv"));
        // More than ten rows also catches a missing table, which readTable returns empty.
        QVERIFY(libraries.size() > 10);
        for (const QStringList &row : libraries) {
            // Columns checked here: name, Debian package and licence; the fourth is only counted.
            QCOMPARE(row.size(), 4);
            QVERIFY2(content.contains(row[0]), qPrintable(row[0]));
            QVERIFY2(content.contains(QStringLiteral("Debian package: ") + row[1]), qPrintable(row[1]));
            QVERIFY2(content.contains(QStringLiteral("Licence: ") + row[2]), qPrintable(row[2]));
        }
    }

    // Every library the program links must be acknowledged, or be a listed base-system exception.
    void linkedLibrariesAreAcknowledged()
    {
        QSet<QString> known;
        // Debian package names from the second column; row.value(1) gives an empty string for a
        // short row instead of failing.
        for (const QStringList &row : readTable(QStringLiteral("libraries.tsv")))
            known.insert(row.value(1));
        for (const QStringList &row : readTable(QStringLiteral("base-system.tsv"))) {
            // base-system.tsv rows are a package and a reason; the package joins the known set.
            QVERIFY2(row.size() == 2 && !row[1].isEmpty(), "every exception needs its reason");
            known.insert(row[0]);
        }

        const ProcessResult dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), executable});
        QVERIFY2(dynamic.ok, qPrintable(dynamic.error));
        // Picks each library name out of readelf lines such as "(NEEDED) Shared library:
        // [libQt6Core.so.6]".
        static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        QStringList libraries;
        for (auto it = needed.globalMatch(QString::fromUtf8(dynamic.output)); it.hasNext();)
            libraries.append(it.next().captured(1));
        // This library is expected, so an empty match list, from readelf output in another shape,
        // fails here instead of passing with nothing to check.
        QVERIFY(libraries.contains(QStringLiteral("libQt6Core.so.6")));

        QStringList missing;
        for (const QString &library : std::as_const(libraries)) {
            const ProcessResult owner = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), QStringLiteral("*/") + library});
            QVERIFY2(owner.ok, qPrintable(library + QStringLiteral(": ") + owner.error));
            QSet<QString> packages;
            for (const QString &line : QString::fromUtf8(owner.output).split(u'\n', Qt::SkipEmptyParts)) {
                // dpkg prints "pkg1, pkg2: /path"; the text before the first colon is the package
                // list, and cutting there also drops an architecture suffix such as ":amd64".
                QString package = line.section(u':', 0, 0).trimmed();
                for (const QString &each : package.split(QStringLiteral(", ")))
                    packages.insert(each.trimmed());
            }
            // One acknowledged owner is enough when several packages hold a file of that name.
            const bool listed = std::any_of(packages.begin(), packages.end(),
                                            [&](const QString &package) { return known.contains(package); });
            if (!listed)
                missing.append(library + QStringLiteral(" (") + QStringList(packages.begin(), packages.end()).join(u',')
                               + u')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not acknowledged: ") + missing.join(QStringLiteral(", "))));
    }

    void buildTreeMirrorsSharedData()
    {
        const QString shared = ResourceNames::sharedDataDirectory(QFileInfo(executable).absolutePath());
        // The program's lookup from the built executable's folder must land on the build tree's
        // share/quobble.
        QCOMPARE(shared, QDir::cleanPath(binaryDir + QStringLiteral("/share/quobble")));
        for (const QString &file : expectedSharedFiles())
            QVERIFY2(QFileInfo::exists(shared + u'/' + file), qPrintable(shared + u'/' + file));
    }

    // The format the Getting Started pages expect: H.264 that starts at once
    // (the index before the data), without sound, small enough to ship.
    void videosHaveTheirFormat_data()
    {
        QTest::addColumn<QString>("path");
        for (const QLatin1StringView name : ResourceNames::videos)
            QTest::addRow("%s", name.data()) << sourceVideoPath(name);
    }
    void videosHaveTheirFormat()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(" is missing: scripts/make-resources videos")));
        const QList<Box> boxes = topLevelBoxes(file.readAll());
        QStringList order;
        for (const Box &box : boxes)
            order.append(QString::fromLatin1(box.type));
        QVERIFY2(order.contains(QStringLiteral("moov")) && order.contains(QStringLiteral("mdat")), qPrintable(order.join(u' ')));
        // moov before mdat lets a player read the index before the media data.
        QVERIFY2(order.indexOf(QStringLiteral("moov")) < order.indexOf(QStringLiteral("mdat")),
                 "the index must come first (faststart)");
        const QByteArray movie = boxes[order.indexOf(QStringLiteral("moov"))].body;
        // One track: H.264 video ("avc1" sample entry), no sound handler.
        QCOMPARE(movie.count("trak"), 1);
        QVERIFY(movie.contains("vide"));
        QVERIFY(!movie.contains("soun"));
        const qsizetype avcC = movie.indexOf("avcC");
        QVERIFY2(movie.contains("avc1") && avcC > 0, "not H.264");
        // Profile Baseline, Main or High: 4:2:0 (a 4:4:4 or RGB stream needs High 4:4:4).
        const int profile = quint8(movie.at(avcC + 5));
        QVERIFY2(profile == 66 || profile == 77 || profile == 100, qPrintable(QString::number(profile)));
    }

    void videosAreSmallEnoughTogether()
    {
        qint64 total = 0;
        for (const QLatin1StringView name : ResourceNames::videos)
            total += QFileInfo(sourceVideoPath(name)).size();
        qInfo("videos: %lld bytes together", total);
        QVERIFY(total > 0);
        // 3 MiB is 3,145,728 bytes for all videos together; a missing file adds 0 bytes, so total
        // > 0 fails only when every video is missing.
        QVERIFY2(total <= 3 * 1024 * 1024, qPrintable(QString::number(total)));
    }

    // What the Getting Started pages show: QMediaPlayer on the platform's
    // decoder (GStreamer with gstreamer1.0-libav) gives a 500x388 picture, of
    // a clip of at most 15 s, from the folder the program looks in.
    void videosGiveTheirFirstFrame_data()
    {
        QTest::addColumn<QString>("path");
        const QString shared = ResourceNames::sharedDataDirectory(QFileInfo(executable).absolutePath());
        for (const QLatin1StringView name : ResourceNames::videos)
            QTest::addRow("%s", name.data()) << shared + u'/' + ResourceNames::videoFileName(name);
    }
    void videosGiveTheirFirstFrame()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        QVideoFrame first;
        // Keeps only the first valid frame; with the player as context the connection ends when
        // the player is destroyed.
        connect(&sink, &QVideoSink::videoFrameChanged, &player, [&first](const QVideoFrame &frame) {
            if (!first.isValid() && frame.isValid())
                first = frame;
        });
        player.setSource(QUrl::fromLocalFile(path));
        player.play();
        // Stops waiting at a first frame or at an error, then the next comparison tells which it
        // was.
        QTRY_VERIFY2_WITH_TIMEOUT(first.isValid() || player.error() != QMediaPlayer::NoError,
                                  qPrintable(player.errorString()), 20000);
        QCOMPARE(player.error(), QMediaPlayer::NoError);
        QCOMPARE(first.size(), QSize(500, 388));
        // The length may be reported after the first picture.
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0, 10000);
        QVERIFY(player.hasVideo());
        QVERIFY(!player.hasAudio());
        QVERIFY2(player.duration() > 1000 && player.duration() <= 15000, qPrintable(QString::number(player.duration())));
        player.stop();
    }

    void videosAreNamedByTheTable()
    {
        const QDir videos(sourceDir + QStringLiteral("/resources/videos"));
        QStringList known;
        for (const QLatin1StringView name : ResourceNames::videos)
            known.append(ResourceNames::videoFileName(name));
        // Only .mp4 files are checked, and each one in the source folder must be a name from the
        // table.
        for (const QString &file : videos.entryList({QStringLiteral("*.mp4")}, QDir::Files))
            QVERIFY2(known.contains(file), qPrintable(file + QStringLiteral(" is not in the resource table")));
    }

    void installTreeHoldsEveryName()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // Installs the build tree into a temporary prefix with five minutes allowed; the folder is
        // removed when prefix goes out of scope.
        const ProcessResult install = run(QStringLiteral(QUOBBLE_CMAKE_COMMAND),
                                          {QStringLiteral("--install"), binaryDir, QStringLiteral("--prefix"), prefix.path()},
                                          300000);
        QVERIFY2(install.ok, qPrintable(install.error));

        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QFileInfo(bin + QStringLiteral("/quobble")).isExecutable());
        QVERIFY(QFileInfo::exists(prefix.filePath(QStringLiteral("share/applications/com.morvane.Quobble.desktop"))));
        QVERIFY(QFileInfo::exists(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/com.morvane.Quobble.svg"))));
        // Each installed PNG must load at its nominal size; a missing file gives a null image
        // whose size fails the comparison.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString icon = prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/com.morvane.Quobble.png").arg(size));
            QCOMPARE(QImage(icon).size(), QSize(size, size));
        }
        // The program's own lookup from its installed folder.
        const QString shared = ResourceNames::sharedDataDirectory(bin);
        QCOMPARE(shared, prefix.filePath(QStringLiteral("share/quobble")));
        for (const QString &file : expectedSharedFiles())
            QVERIFY2(QFileInfo::exists(shared + u'/' + file), qPrintable(file));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
