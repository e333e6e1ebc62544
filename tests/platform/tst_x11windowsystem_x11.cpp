#include "platform/memory/memorysettingsbackend.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "platform/x11/x11windowsystem.h"
#include "support/pastetargetwindow.h"
#include "support/xvfbsession.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

bool xdotool(const QStringList &arguments)
{
    return XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode == 0;
}

QString output(const QStringList &argv)
{
    return QString::fromUtf8(XvfbSession::run(argv).standardOutput).trimmed();
}

quint64 activeWindow()
{
    return output({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).toULongLong();
}

// The window's _NET_WM_STATE atoms, by name.
QStringList netWmState(WId window)
{
    const QString line =
        output({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return {};
    return line.mid(equals + 1).trimmed().split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

bool isOutOfTheTaskbar(WId window)
{
    const QStringList states = netWmState(window);
    return states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
        && states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
}

// A floating panel made like the history window.
struct Panel : QWidget
{
    Panel()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowTitle(QStringLiteral("Quobble test panel"));
        resize(300, 200);
        winId();
    }
    QWindow *handle() const { return windowHandle(); }
};

} // namespace

class TestX11WindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Keys pressed through XTest stay down after the pressing client has gone.
        xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("super")});
    }

    // The window manager drops the states when a window is withdrawn: every show asks again.
    void outOfTheTaskbarOnEveryShow()
    {
        X11WindowSystem windows;
        Panel panel;
        windows.skipTaskbar(panel.handle());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_VERIFY(isOutOfTheTaskbar(panel.winId()));
        // What the panel was made with stays.
        QVERIFY(netWmState(panel.winId()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        // Found by its title, frameless as it is.
        QVERIFY(output({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--name"),
                        QStringLiteral("^Quobble test panel$")})
                    .split(u'\n')
                    .contains(QString::number(panel.winId())));

        panel.hide();
        QTRY_VERIFY(!isOutOfTheTaskbar(panel.winId()));
        windows.skipTaskbar(panel.handle());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_VERIFY(isOutOfTheTaskbar(panel.winId()));

        // Asked once the window is up, it is asked of the window manager.
        panel.hide();
        QTRY_VERIFY(!isOutOfTheTaskbar(panel.winId()));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        windows.skipTaskbar(panel.handle());
        QTRY_VERIFY(isOutOfTheTaskbar(panel.winId()));
    }

    // Input on Qt's connection (XInput 2 for the pointer) is the time of a tray click.
    void inputOnQtsConnectionIsSeen()
    {
        X11WindowSystem windows;
        Panel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(windows.userTime(), 0ul);
        const QPoint centre = panel.mapToGlobal(panel.rect().center());
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(windows.userTime() != 0);
        const unsigned long first = windows.userTime();
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(windows.userTime() != first);
        QCOMPARE(X11WindowSystem::later(first, windows.userTime()), windows.userTime());
    }

    void laterTimeWrapsAround()
    {
        QCOMPARE(X11WindowSystem::later(10, 20), 20ul);
        QCOMPARE(X11WindowSystem::later(0, 20), 20ul);
        QCOMPARE(X11WindowSystem::later(20, 0), 20ul);
        // Just after the wrap is later than just before it.
        QCOMPARE(X11WindowSystem::later(0xfffffff0ul, 0x10ul), 0x10ul);
    }

    // Another application's window is active; the panel comes up with the focus,
    // asked for in code or by the global hot key (whose keys Qt never sees).
    void activationFromAnotherApplication_data()
    {
        QTest::addColumn<bool>("byHotKey");
        QTest::newRow("asked for") << false;
        QTest::newRow("by the hot key") << true;
    }

    void activationFromAnotherApplication()
    {
        QFETCH(bool, byHotKey);
        XvfbSession &session = XvfbSession::current();
        MemorySettingsBackend store;
        X11HotKeyRegistrar registrar(store);
        X11WindowSystem windows([&registrar] { return registrar.lastKeyReleaseTime(); });
        Panel panel;
        windows.skipTaskbar(panel.handle());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        PasteTargetWindow field(session);
        QVERIFY(field.waitUntilShown());
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(field.window())}));
        QTRY_COMPARE(activeWindow(), field.window());
        QTRY_VERIFY(!QGuiApplication::focusWindow());

        if (byHotKey) {
            int released = 0;
            registrar.onKeyUp(QString::fromLatin1(HotKeyNames::activate.name), this, [&] {
                ++released;
                windows.activate(panel.handle());
            });
            QTest::qWait(50); // the grab is taken on the next turn
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
            QTRY_COMPARE(released, 1);
            QVERIFY(registrar.lastKeyReleaseTime() != 0);
            QCOMPARE(windows.userTime(), registrar.lastKeyReleaseTime());
        } else {
            windows.activate(panel.handle());
        }
        QTRY_COMPARE(activeWindow(), quint64(panel.winId()));
        QTRY_COMPARE(QGuiApplication::focusWindow(), panel.handle());

        // Between the program's own windows Qt's activation serves.
        Panel other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        windows.activate(other.handle());
        QTRY_COMPARE(QGuiApplication::focusWindow(), other.handle());
    }

    // Last: the window manager does not come back.
    void activationWithoutAWindowManager()
    {
        XvfbSession &session = XvfbSession::current();
        session.stopWindowManager();
        X11WindowSystem windows;
        Panel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        PasteTargetWindow field(session);
        QVERIFY(field.waitUntilShown());
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(field.window())}));
        QTRY_VERIFY(!QGuiApplication::focusWindow());

        windows.activate(panel.handle());
        QTRY_COMPARE(output({QStringLiteral("xdotool"), QStringLiteral("getwindowfocus")}).toULongLong(),
                     quint64(panel.winId()));
        QTRY_COMPARE(QGuiApplication::focusWindow(), panel.handle());
    }
};

QUOBBLE_X11_TEST_MAIN(TestX11WindowSystem)
#include "tst_x11windowsystem_x11.moc"
