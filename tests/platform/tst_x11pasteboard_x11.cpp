/*
 * Runs X11Pasteboard against real X clients inside a virtual X session, where xclip processes and
 * raw owners started through XvfbSession play the other programs that own the clipboard. init
 * gives each test its own board. copyWithXclip and startRawOwner record each helper's pid in
 * m_helpers, and cleanup stops every recorded helper, waits, and only then drops the board. The
 * tests check how targets map to types, that each owner is one change, how a hung owner is
 * handled, INCR transfers, the size limit, charset decoding, and that our own writes are read back
 * byte for byte by xclip.
 */
#include "support/guiheartbeat.h"
#include "support/linecapture.h"
#include "support/noisepng.h"
#include "support/xvfbsession.h"

#include "platform/x11/x11pasteboard.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

using Targets = QList<std::pair<QString, QByteArray>>;
using Bytes = QHash<QString, QByteArray>;

namespace {

// The longest the event loop may go without turning while another program is read.
// The goal is 50 ms (bench_capture reports it). On a busy machine our own work on a
// copy of 5000 targets has taken 270 ms, while a wait on another program stalls
// for 1 s (the reader's deadline) or more.
constexpr qint64 maxGuiStallMs = 400;

// Draws a 64×48 image (dark cyan with a yellow rectangle) and encodes it with Qt's writer for the
// named format, so image targets carry real encoded data.
QByteArray encodedImage(const char *format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::darkCyan);
    painter.fillRect(8, 8, 20, 30, Qt::yellow);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Returns a sorted copy, for comparisons where the board's type order is not under test.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestX11Pasteboard : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets its own board on the shared application clipboard, so its counter only
        // sees changes made during that test.
        m_board = std::make_unique<X11Pasteboard>(*QGuiApplication::clipboard());
    }

    void cleanup()
    {
        for (const pid_t pid : std::as_const(m_helpers))
            XvfbSession::current().stop(pid);
        m_helpers.clear();
        QTest::qWait(300); // the owners' exits reach this board, not the next test's
        m_board.reset();
    }

    // The parts of the translation that are logic: charset variants, markers, URI lists.
    void targetTranslation_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: never a representation

        const QString none;
        QTest::newRow("utf-8 variant") << "text/plain;charset=utf-8" << QByteArray() << PasteboardType::string;
        QTest::newRow("quoted, spaced, upper case") << "TEXT/PLAIN; CHARSET=\"UTF-8\"" << QByteArray() << PasteboardType::string;
        QTest::newRow("latin-1 variant") << "text/plain;charset=ISO-8859-1" << QByteArray() << PasteboardType::string;
        QTest::newRow("UTF8_STRING") << "UTF8_STRING" << QByteArray() << PasteboardType::string;
        // STRING gives no type here, yet plainTextSources reads it as Latin-1 text when it is the
        // only text target, so the plain text does not come from this mapping alone.
        QTest::newRow("legacy STRING") << "STRING" << QByteArray() << none;
        QTest::newRow("COMPOUND_TEXT") << "COMPOUND_TEXT" << QByteArray() << none;
        QTest::newRow("TARGETS") << "TARGETS" << QByteArray() << none;
        QTest::newRow("SAVE_TARGETS") << "SAVE_TARGETS" << QByteArray() << none;
        QTest::newRow("xterm's HOST_NAME") << "HOST_NAME" << QByteArray() << none;
        QTest::newRow("qt image") << "application/x-qt-image" << QByteArray() << none;
        QTest::newRow("derived image") << "image/bmp" << QByteArray() << none;
        QTest::newRow("foreign PIXMAP as Qt names it") << "image/ppm" << QByteArray() << none;
        QTest::newRow("other mime") << "application/x-openoffice-embed-source" << QByteArray() << none;
        QTest::newRow("own marker") << "com.morvane.Quobble" << QByteArray() << "com.morvane.Quobble";
        QTest::newRow("transient marker") << "org.nspasteboard.TransientType" << QByteArray()
                                          << "org.nspasteboard.TransientType";
        QTest::newRow("password hint") << "x-kde-passwordManagerHint" << QByteArray() << "x-kde-passwordManagerHint";
        QTest::newRow("application/rtf") << "application/rtf" << QByteArray() << PasteboardType::rtf;
        QTest::newRow("moz url") << "text/x-moz-url" << QByteArray() << PasteboardType::url;
        // A URI list whose URIs all use the file scheme becomes fileURL.
        QTest::newRow("files") << "text/uri-list" << QByteArray("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n")
                               << PasteboardType::fileURL;
        // Comment lines are skipped, the scheme is matched without regard to case, and the last
        // URI needs no line end.
        QTest::newRow("files, comment, no final newline") << "text/uri-list" << QByteArray("# copied\r\nFILE:///x")
                                                         << PasteboardType::fileURL;
        // A single non-file URI turns the whole list into url.
        QTest::newRow("a web link among files") << "text/uri-list"
                                                << QByteArray("file:///a\r\nhttps://example.org/b?c=d\r\n")
                                                << PasteboardType::url;
        // A list with only comments and blank lines gives no type.
        QTest::newRow("no uri") << "text/uri-list" << QByteArray("# nothing\r\n\r\n") << none;
    }

    void targetTranslation()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QCOMPARE(X11Pasteboard::typeForTarget(target, content).value_or(QString()), expected);
    }

    // Another program's copy, one target per xclip: the type and bytes reported, one
    // change per owner, and a change without types when the owner exits.
    void externalCopy_data()
    {
        QTest::addColumn<QString>("target"); // empty: xclip's default (UTF8_STRING)
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expectedTypes");

        const QStringList none;
        QTest::newRow("default text") << QString() << QByteArray("Grüße, Welt\n") << QStringList{PasteboardType::string};
        QTest::newRow("only the utf-8 variant") << "text/plain;charset=utf-8" << QByteArray("naïve café")
                                                << QStringList{PasteboardType::string};
        QTest::newRow("html") << "text/html" << QByteArray("<p>hi <b>there</b></p>") << QStringList{PasteboardType::html};
        QTest::newRow("rtf") << "text/rtf" << QByteArray("{\\rtf1\\ansi hi}") << QStringList{PasteboardType::rtf};
        QTest::newRow("png") << "image/png" << encodedImage("PNG") << QStringList{PasteboardType::png};
        QTest::newRow("jpeg") << "image/jpeg" << encodedImage("JPEG") << QStringList{PasteboardType::jpeg};
        QTest::newRow("files") << "text/uri-list" << QByteArray("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n")
                               << QStringList{PasteboardType::fileURL};
        QTest::newRow("web link") << "text/uri-list" << QByteArray("https://example.org/a?b=c\r\n")
                                  << QStringList{PasteboardType::url};
        QTest::newRow("marker with zero bytes") << "org.nspasteboard.TransientType" << QByteArray()
                                                << QStringList{PasteboardType::transient};
        QTest::newRow("unsupported mime") << "application/x-foo" << QByteArray("x") << none;
        QTest::newRow("derived image format") << "image/bmp" << QByteArray("BM....") << none;
    }

    void externalCopy()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expectedTypes);

        // Counts are taken relative to the starting value, because the board may already have seen
        // changes before this test ran.
        const qint64 before = m_board->changeCount();
        const pid_t owner = copyWithXclip(target, bytes);
        QVERIFY(owner > 0);
        // The owner taking the clipboard is one change, even when none of its targets is a known
        // type (see the unsupported rows).
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), before + 1, 10000);

        QCOMPARE(m_board->types(), expectedTypes);
        // With no known type the board reports no item at all, not an empty one.
        QCOMPARE(m_board->itemCount(), expectedTypes.isEmpty() ? 0 : 1);
        QCOMPARE(m_board->itemTypes(0), expectedTypes);
        for (const QString &type : expectedTypes) {
            // Each type's bytes must be exactly the bytes that were copied, with no conversion.
            QCOMPARE(m_board->dataForType(0, type), std::optional<QByteArray>(bytes));
            if (type == PasteboardType::string)
                QCOMPARE(m_board->stringForType(0, type), std::optional<QString>(QString::fromUtf8(bytes)));
        }
        // The TARGETS meta target is never readable as data.
        QCOMPARE(m_board->dataForType(0, QStringLiteral("TARGETS")), std::nullopt);

        // One owner, one change: reading does not move the counter.
        QTest::qWait(300);
        QCOMPARE(m_board->changeCount(), before + 1);

        // When the owner exits the clipboard is left empty, and that is a change of its own with
        // no types.
        XvfbSession::current().stop(owner);
        m_helpers.removeOne(owner);
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), before + 2, 10000);
        QCOMPARE(m_board->types(), QStringList());
        QCOMPARE(m_board->itemCount(), 0);
    }

    // A Qt program offers meta targets, text aliases and several targets at once.
    void qtOwner_data()
    {
        QTest::addColumn<Targets>("targets");
        QTest::addColumn<Bytes>("expected"); // type -> bytes

        const QByteArray png = encodedImage("PNG");
        const QByteArray jpeg = encodedImage("JPEG");
        const QByteArray tiff = encodedImage("TIFF");

        // The hint with the value "secret" adds the concealed type with empty bytes; with "public"
        // (next row) no concealed type appears.
        QTest::newRow("password manager secret")
            << Targets{{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}
            << Bytes{{PasteboardType::string, "hunter2"},
                     {"x-kde-passwordManagerHint", "secret"},
                     {PasteboardType::concealed, QByteArray()}};
        QTest::newRow("hint without secret")
            << Targets{{"text/plain", "hello"}, {"x-kde-passwordManagerHint", "public"}}
            << Bytes{{PasteboardType::string, "hello"}, {"x-kde-passwordManagerHint", "public"}};
        // Only one image type is reported: png is chosen whatever the offer order, jpeg over tiff,
        // and tiff never appears as a type.
        QTest::newRow("png wins over jpeg and tiff")
            << Targets{{"image/jpeg", jpeg}, {"image/tiff", tiff}, {"image/png", png}}
            << Bytes{{PasteboardType::png, png}};
        QTest::newRow("jpeg wins over tiff") << Targets{{"image/tiff", tiff}, {"image/jpeg", jpeg}}
                                             << Bytes{{PasteboardType::jpeg, jpeg}};
        QTest::newRow("rich text")
            << Targets{{"text/html", "<i>x</i>"}, {"application/rtf", "{\\rtf1 x}"}, {"text/plain", "x"}}
            << Bytes{{PasteboardType::html, "<i>x</i>"}, {PasteboardType::rtf, "{\\rtf1 x}"}, {PasteboardType::string, "x"}};
        QTest::newRow("text only as charset variant")
            << Targets{{"text/plain;charset=utf-8", "Grüße"}} << Bytes{{PasteboardType::string, "Grüße"}};
        // The marker targets are passed through as their types, with their bytes unchanged.
        QTest::newRow("own marker and modified marker")
            << Targets{{"text/plain", "abc"}, {"com.morvane.Quobble", QByteArray()}, {"x.nspasteboard.ModifiedType", "7"}}
            << Bytes{{PasteboardType::string, "abc"}, {PasteboardType::ownMarker, QByteArray()}, {PasteboardType::modified, "7"}};
    }

    void qtOwner()
    {
        QFETCH(Targets, targets);
        QFETCH(Bytes, expected);

        const qint64 before = m_board->changeCount();
        // This owner is started directly, not through startRawOwner, so it is added to m_helpers
        // here for cleanup.
        const pid_t owner = XvfbSession::current().startClipboardOwner(targets);
        QVERIFY(owner > 0);
        m_helpers.append(owner);
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), before + 1, 10000);

        QCOMPARE(sorted(m_board->types()), sorted(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(m_board->dataForType(0, it.key()), std::optional<QByteArray>(it.value()));
        if (expected.contains(PasteboardType::string)) {
            QCOMPARE(m_board->stringForType(0, PasteboardType::string),
                     std::optional<QString>(QString::fromUtf8(expected.value(PasteboardType::string))));
        }
    }

    // An owner that stops answering, before its target list or when asked for data,
    // costs its change, never the event loop: the change is given up after the
    // deadline with one line and no content.
    void hungOwner_data()
    {
        QTest::addColumn<bool>("afterListing");
        QTest::newRow("stops before the list") << false;
        QTest::newRow("stops when asked for data") << true;
    }

    void hungOwner()
    {
        QFETCH(bool, afterListing);
        LineCapture lines;
        GuiHeartbeat heartbeat;
        const qint64 before = m_board->changeCount();
        RawClipboardOwner::Options options;
        // Without afterListing the owner stops right after taking the clipboard, so even its
        // target list is never answered; with it, the owner answers the list and stops only when
        // text/html is requested.
        options.stopAfterTaking = !afterListing;
        options.stopWhenAskedFor = afterListing ? QStringLiteral("text/html") : QString();
        const pid_t owner = startRawOwner({{QStringLiteral("text/html"), "<b>stuck</b>"}, {QStringLiteral("UTF8_STRING"), "stuck"}},
                                          options);
        QVERIFY(owner > 0);
        QElapsedTimer clock;
        clock.start();
        // The heartbeat keeps the event loop turning while it measures the gaps between turns; the
        // change must still arrive even though no content can be read.
        QVERIFY(heartbeat.runUntil([&] { return m_board->changeCount() == before + 1; }, 10000));
        // The whole give-up, including the 1000 ms deadline named in the log line, must finish
        // within 4 s.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // The gap is taken before the reads below, so it measures only the time spent waiting on
        // the owner.
        const qint64 longestGapMs = heartbeat.longestOwnGapMs();
        QCOMPARE(m_board->types(), QStringList());
        QCOMPARE(m_board->itemCount(), 0);
        QCOMPARE(m_board->dataForType(0, PasteboardType::html), std::nullopt);
        QCOMPARE(m_board->stringForType(0, PasteboardType::string), std::nullopt);
        // Exactly one line is logged for the skipped copy.
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("clipboard owner did not answer within 1000 ms; copy skipped")});
        // The limit applies to the board's own gap; the wall-clock gap is printed only to help
        // read a failure.
        QVERIFY2(longestGapMs <= maxGuiStallMs,
                 qPrintable(QStringLiteral("%1 ms (%2 ms on the wall clock)")
                                .arg(longestGapMs).arg(heartbeat.longestGapMs())));
        ::kill(owner, SIGCONT);
    }

    // Large copies arrive byte for byte through INCR.
    void largeTransfers_data()
    {
        QTest::addColumn<bool>("byXclip"); // else the raw owner, in 4 KiB chunks
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");

        // 10 MiB of 'a' with every 61st byte replaced: a newline where the index is a multiple of
        // 7, otherwise a letter (i = 0 gives a newline, i = 61 gives 'J'), so a piece that arrives
        // in the wrong place changes the bytes.
        QByteArray text(10 * 1024 * 1024, 'a');
        for (qsizetype i = 0; i < text.size(); i += 61)
            text[i] = i % 7 == 0 ? '\n' : char('A' + i % 26);
        QTest::newRow("10 MiB text by xclip") << true << "UTF8_STRING" << text << PasteboardType::string;
        QTest::newRow("6 MB PNG by xclip") << true << "image/png" << noisePng(1450, 1000, 7) << PasteboardType::png;
        // 1 MiB sent in 4096-byte chunks is 1048576 / 4096 = 256 chunks.
        QTest::newRow("1 MiB in 256 chunks") << false << "text/html" << text.left(1024 * 1024) << PasteboardType::html;
    }

    void largeTransfers()
    {
        QFETCH(bool, byXclip);
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);

        const qint64 before = m_board->changeCount();
        RawClipboardOwner::Options options;
        // The chunk size applies only to the raw owner; the xclip rows ignore the options.
        options.chunkBytes = 4096;
        const pid_t owner = byXclip ? copyWithXclip(target, bytes) : startRawOwner({{target, bytes}}, options);
        QVERIFY(owner > 0);
        // Large transfers get 20 s instead of the 10 s used elsewhere.
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), before + 1, 20000);
        QCOMPARE(m_board->types(), QStringList{type});
        const std::optional<QByteArray> read = m_board->dataForType(0, type);
        QVERIFY(read);
        // Sizes are compared first so that a length mismatch is reported as numbers before the
        // full byte comparison.
        QCOMPARE(read->size(), bytes.size());
        QVERIFY(*read == bytes);
    }

    // A copy larger than the limit is skipped with one line, whether it comes in
    // one piece or through INCR; the next one is read again.
    void sizeLimit_data()
    {
        QTest::addColumn<int>("chunkBytes");
        // A chunk size of 0 sends the copy in one piece; 65536 sends it through INCR.
        QTest::newRow("in one piece") << 0;
        QTest::newRow("through INCR") << 65536;
    }

    void sizeLimit()
    {
        QFETCH(int, chunkBytes);
        m_board.reset(); // only the board with the small limit reads
        LineCapture lines;
        // A limit of 1 MiB; the copy below is 1048577 bytes, one byte over.
        X11Pasteboard board(*QGuiApplication::clipboard(), 1024 * 1024);
        const qint64 before = board.changeCount();
        RawClipboardOwner::Options options;
        options.chunkBytes = chunkBytes;
        QVERIFY(startRawOwner({{QStringLiteral("UTF8_STRING"), QByteArray(1024 * 1024 + 1, 'x')}}, options) > 0);
        // A skipped copy still counts as a change, but leaves no types.
        QTRY_COMPARE_WITH_TIMEOUT(board.changeCount(), before + 1, 10000);
        QCOMPARE(board.types(), QStringList());
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("clipboard copy larger than 1 MiB skipped")});

        // Exactly 1048576 bytes passes, so the limit is inclusive, and the board reads again after
        // a skip.
        const QByteArray fits(1024 * 1024, 'y');
        QVERIFY(startRawOwner({{QStringLiteral("UTF8_STRING"), fits}}, options) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(board.dataForType(0, PasteboardType::string) == fits, 10000);
    }

    // The plain text comes from the best text target only, decoded by its charset;
    // invalid UTF-8 is unreadable text, not text with replacement characters.
    void plainTextSources_data()
    {
        QTest::addColumn<Targets>("targets");
        QTest::addColumn<QString>("expected"); // null: unreadable
        QTest::addColumn<QStringList>("served");

        // Bytes that are not valid UTF-8; the rows expect unreadable text, not text with
        // replacement characters.
        const QByteArray invalid("ab\xff\xfe\xc3(cd");
        const QByteArray latin1("caf\xe9 cr\xe8me");
        const QString cafe = QStringLiteral("café crème");
        const QString unreadable;
        QTest::newRow("invalid UTF-8 as UTF8_STRING")
            << Targets{{"UTF8_STRING", invalid}} << unreadable << QStringList{"TARGETS", "UTF8_STRING"};
        QTest::newRow("invalid UTF-8 in a UTF-8 charset")
            << Targets{{"text/plain;charset=utf-8", invalid}} << unreadable
            << QStringList{"TARGETS", "text/plain;charset=utf-8"};
        QTest::newRow("legacy STRING is Latin-1") << Targets{{"STRING", latin1}} << cafe << QStringList{"TARGETS", "STRING"};
        QTest::newRow("Latin-1 charset") << Targets{{"text/plain;charset=ISO-8859-1", latin1}} << cafe
                                         << QStringList{"TARGETS", "text/plain;charset=ISO-8859-1"};
        // With UTF8_STRING on offer, the owner is asked only for TARGETS and UTF8_STRING, never
        // for the other text targets.
        QTest::newRow("UTF8_STRING before the others")
            << Targets{{"STRING", latin1}, {"text/plain", "bare"}, {"UTF8_STRING", cafe.toUtf8()}} << cafe
            << QStringList{"TARGETS", "UTF8_STRING"};
        QTest::newRow("a charset nobody knows") << Targets{{"text/plain;charset=x-nonsense", "abc"}} << unreadable
                                                << QStringList{"TARGETS"};
    }

    void plainTextSources()
    {
        QFETCH(Targets, targets);
        QFETCH(QString, expected);
        QFETCH(QStringList, served);

        // Each test gets its own served log, numbered by m_serial, so one test's requests do not
        // run into another's.
        const QString log = XvfbSession::current().temporaryPath() + QStringLiteral("/served-%1").arg(++m_serial);
        RawClipboardOwner::Options options;
        options.servedLog = log;
        const qint64 before = m_board->changeCount();
        QVERIFY(startRawOwner(targets, options) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), before + 1, 10000);
        // In every row the copy reports the string type, including rows where the text then turns
        // out unreadable.
        QCOMPARE(m_board->types(), QStringList{PasteboardType::string});
        const std::optional<QString> text = m_board->stringForType(0, PasteboardType::string);
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text) {
            QCOMPARE(*text, expected);
            QCOMPARE(m_board->dataForType(0, PasteboardType::string), std::optional<QByteArray>(expected.toUtf8()));
        } else {
            QCOMPARE(m_board->dataForType(0, PasteboardType::string), std::nullopt);
        }
        // The served log shows which targets the owner was actually asked for, proving that the
        // others were never fetched.
        QCOMPARE(RawClipboardOwner::servedTargets(log), served);
    }

    // Our writes: one change each, one offer, every type under its X11 targets; the
    // clipboard stays ours and other programs read the exact bytes.
    void ownWrites()
    {
        // A clear takes the clipboard from another owner too.
        const qint64 start = m_board->changeCount();
        copyWithXclip(QString(), "someone else's");
        QTRY_COMPARE_WITH_TIMEOUT(m_board->changeCount(), start + 1, 10000);
        // A clear is counted at once, with no wait, and it takes the clipboard away from the xclip
        // owner.
        m_board->clearContents();
        QCOMPARE(m_board->changeCount(), start + 2);
        QCOMPARE(m_board->types(), QStringList());
        const XvfbSession::Output emptied = XvfbSession::run(xclipOut(QStringLiteral("TARGETS")));
        // After the clear no other program sees text on offer.
        QVERIFY(!emptied.standardOutput.contains("UTF8_STRING"));

        const QByteArray png = encodedImage("PNG");
        const ItemData item{
            {PasteboardType::ownMarker, QByteArray()},
            {PasteboardType::string, QByteArray("Grüße 👋")},
            {PasteboardType::html, QByteArray("<b>Grüße</b>")},
            {PasteboardType::rtf, QByteArray("{\\rtf1 G}")},
            {PasteboardType::png, png},
            {PasteboardType::fileURL, QByteArray("file:///tmp/x%20y\r\n")},
            {PasteboardType::modified, QByteArray("42")},
            {PasteboardType::autoGenerated, std::nullopt},
        };
        m_board->writeItem(item);
        // Our own write is one change, and it is still one after 200 ms, so taking ownership is
        // not counted a second time.
        QCOMPARE(m_board->changeCount(), start + 3);
        QTest::qWait(200);
        QCOMPARE(m_board->changeCount(), start + 3);
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());

        // Read back in-process: the same types, each with its bytes (no bytes offered as zero bytes).
        QStringList expectedTypes;
        for (const Representation &r : item)
            expectedTypes.append(r.type);
        QCOMPARE(sorted(m_board->types()), sorted(expectedTypes));
        for (const Representation &r : item)
            QCOMPARE(m_board->dataForType(0, r.type), std::optional<QByteArray>(r.bytes.value_or(QByteArray())));

        // Read back by another program.
        const XvfbSession::Output targets = XvfbSession::run(xclipOut(QStringLiteral("TARGETS")));
        QCOMPARE(targets.exitCode, 0);
        const QStringList offered = QString::fromUtf8(targets.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QHash<QString, QByteArray> expectedBytes{
            {"com.morvane.Quobble", QByteArray()},
            {"UTF8_STRING", "Grüße 👋"},
            {"text/plain", "Grüße 👋"},
            {"text/plain;charset=utf-8", "Grüße 👋"},
            {"text/html", "<b>Grüße</b>"},
            {"text/rtf", "{\\rtf1 G}"},
            {"application/rtf", "{\\rtf1 G}"},
            {"image/png", png},
            {"text/uri-list", "file:///tmp/x%20y\r\n"},
            {"x.nspasteboard.ModifiedType", "42"},
            {"org.nspasteboard.AutoGeneratedType", QByteArray()},
        };
        for (auto it = expectedBytes.cbegin(); it != expectedBytes.cend(); ++it) {
            // On failure, the message lists everything that was offered.
            QVERIFY2(offered.contains(it.key()), qPrintable(it.key() + QStringLiteral(" not in ") + offered.join(u' ')));
            const XvfbSession::Output read = XvfbSession::run(xclipOut(it.key()));
            QCOMPARE(read.exitCode, 0);
            QCOMPARE(read.standardOutput, it.value());
        }
        QVERIFY(!offered.contains(QStringLiteral("application/x-qt-image"))); // bytes, never setImageData
    }

private:
    // Writes the bytes to a numbered file and starts xclip on it; the static serial keeps paths
    // unique across all tests. Returns -1 if the file cannot be fully written, and records a
    // started pid for cleanup.
    pid_t copyWithXclip(const QString &target, const QByteArray &bytes)
    {
        static int serial = 0;
        const QString path = XvfbSession::current().temporaryPath() + QStringLiteral("/copy-%1").arg(++serial);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return -1;
        file.close();
        QStringList argv{QStringLiteral("xclip"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
                         QStringLiteral("clipboard")};
        // With no target given, xclip picks its default.
        if (!target.isEmpty())
            argv << QStringLiteral("-t") << target;
        argv << QStringLiteral("-i") << path;
        const pid_t pid = XvfbSession::current().start(argv);
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    // Starts a raw owner with the given targets and options, and records its pid for cleanup when
    // it starts.
    pid_t startRawOwner(const Targets &targets, const RawClipboardOwner::Options &options)
    {
        const pid_t pid = XvfbSession::current().startRawClipboardOwner(targets, options);
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    // Builds the argument list that makes xclip print one target of the clipboard selection.
    static QStringList xclipOut(const QString &target)
    {
        return {QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                QStringLiteral("-t"), target};
    }

    // Replaced in init and reset in cleanup; sizeLimit resets it early so that only its own
    // limited board reads.
    std::unique_ptr<X11Pasteboard> m_board;
    // Pids of helpers still running, which cleanup stops.
    QList<pid_t> m_helpers;
    int m_serial = 0;
};

QUOBBLE_X11_TEST_MAIN(TestX11Pasteboard)
#include "tst_x11pasteboard_x11.moc"
