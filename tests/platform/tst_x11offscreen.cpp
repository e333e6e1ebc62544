#include "vocabulary/pasteboardtype.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11workspace.h"
#include "platform/xdg/desktopentryindex.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

// The X11 layer where there is no X server (offscreen): the clipboard is in-process
// only and there is no frontmost application.
class TestX11Offscreen : public QObject
{
    Q_OBJECT

private slots:
    void pasteboardInProcess()
    {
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
        QCOMPARE(board.dataForType(0, PasteboardType::html), std::nullopt);
        QCOMPARE(board.dataForType(1, PasteboardType::string), std::nullopt);

        // Every clear is a change, also of an empty clipboard.
        board.clearContents();
        QCOMPARE(board.changeCount(), 2);
        QCOMPARE(board.types(), QStringList());
        board.clearContents();
        QCOMPARE(board.changeCount(), 3);
    }

    void noFrontmostApplication()
    {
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
