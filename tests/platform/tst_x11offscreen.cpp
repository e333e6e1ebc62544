/*
 * Tests the X11 clipboard and workspace layers with no X server behind them. A pasteboard made on
 * the application's clipboard keeps its contents and its change counter within the process. The
 * blank check on raw UTF-8 bytes must give the same answer as decoding the whole text at once. The
 * workspace reports no active window and no frontmost application.
 */
#include "vocabulary/pasteboardtype.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11workspace.h"
#include "platform/xdg/desktopentryindex.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QtTest>

// The X11 layer where there is no X server (offscreen): the clipboard is in-process
// only and there is no frontmost application.
class TestX11Offscreen : public QObject
{
    Q_OBJECT

private slots:
    void pasteboardInProcess()
    {
        // A fresh board starts its change counter at 0 and holds no item.
        X11Pasteboard board(*QGuiApplication::clipboard());
        QCOMPARE(board.changeCount(), 0);
        QCOMPARE(board.types(), QStringList());
        QCOMPARE(board.itemCount(), 0);

        const ItemData item{{PasteboardType::string, QByteArray("hello")},
                            {PasteboardType::ownMarker, QByteArray()},
                            {PasteboardType::png, std::nullopt}};
        board.writeItem(item);
        QCOMPARE(board.changeCount(), 1);
        QCOMPARE(board.types(),
                 (QStringList{PasteboardType::string, PasteboardType::ownMarker, PasteboardType::png}));
        QCOMPARE(board.stringForType(0, PasteboardType::string), std::optional<QString>(QStringLiteral("hello")));
        QCOMPARE(board.dataForType(0, PasteboardType::ownMarker), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(board.dataForType(0, PasteboardType::png), std::optional<QByteArray>(QByteArray()));
        // A type that was not written reads as nullopt, even on index 0.
        QCOMPARE(board.dataForType(0, PasteboardType::html), std::nullopt);
        // Index 1 is past the single item, so every type there reads as nullopt.
        QCOMPARE(board.dataForType(1, PasteboardType::string), std::nullopt);

        // Every clear is a change, also of an empty clipboard.
        board.clearContents();
        QCOMPARE(board.changeCount(), 2);
        QCOMPARE(board.types(), QStringList());
        board.clearContents();
        QCOMPARE(board.changeCount(), 3);
    }

    // The blank check reads a text piece by piece; it answers as the whole text read
    // at once does, also where a character or white space runs across the pieces.
    void blankCheckAnswersAsTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 40 × 1024 = 40960 spaces, long enough that any piecewise reader must look at more than
        // one piece.
        const QByteArray spaces(40 * 1024, ' ');
        const QByteArray euro = QByteArray("\xe2\x82\xac");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \t\r\n");
        QTest::newRow("line and paragraph separators") << QByteArray("\xe2\x80\xa8\xe2\x80\xa9\n");
        QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("text") << QByteArray("  hello  ");
        QTest::newRow("long white space") << spaces;
        QTest::newRow("text after long white space") << spaces + "x";
        // 16383 spaces followed by a three-byte character put that character at offsets 16383 to
        // 16385, across the 16 KiB mark.
        QTest::newRow("character across pieces") << QByteArray(16 * 1024 - 1, ' ') + euro;
        QTest::newRow("no UTF-8 after the text") << QByteArray("x") + spaces + "\xff";
        QTest::newRow("no UTF-8 in white space") << spaces + "\xc3\x28" + spaces;
        QTest::newRow("cut-off character at the end") << spaces + "\xe2\x82";
    }

    void blankCheckAnswersAsTheWholeText()
    {
        QFETCH(QByteArray, bytes);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString whole = decoder.decode(bytes);
        // Invalid UTF-8 anywhere in the text, including a character cut off at the end, makes the
        // expected answer nullopt rather than true or false.
        const std::optional<bool> expected = decoder.hasError() ? std::nullopt : std::optional<bool>(Pasteboard::isBlank(whole));
        QCOMPARE(X11Pasteboard::isBlankUtf8(bytes), expected);

        // The comparison through a real board is made only for non-empty input.
        if (bytes.isEmpty())
            return;
        X11Pasteboard board(*QGuiApplication::clipboard());
        board.writeItem({{PasteboardType::string, bytes}});
        const std::optional<QString> text = board.stringForType(0, PasteboardType::string);
        // isBlankString must agree with stringForType: nullopt where the text cannot be read,
        // otherwise the blank check of that text.
        QCOMPARE(board.isBlankString(0, PasteboardType::string),
                 text ? std::optional<bool>(Pasteboard::isBlank(*text)) : std::nullopt);
    }

    void noFrontmostApplication()
    {
        // An empty entry index is enough, because with no active window nothing is looked up.
        DesktopEntryIndex entries;
        X11Workspace workspace(entries);
        QVERIFY(!workspace.activeWindow());
        const FrontmostApplication frontmost = workspace.frontmostApplication();
        QCOMPARE(frontmost.bundleIdentifier, std::nullopt);
        QCOMPARE(frontmost.bundleURL, std::nullopt);
    }
};

QTEST_MAIN(TestX11Offscreen)
#include "tst_x11offscreen.moc"
