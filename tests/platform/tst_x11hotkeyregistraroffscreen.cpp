/*
 * Runs the real X11 registrar on the offscreen platform, where there is no X11 display. It checks
 * that unavailability is reported in a single line while shortcuts and enabled states are still
 * recorded in the settings store, and that no handler fires.
 */
#include "platform/memory/memorysettingsbackend.h"
#include "platform/x11/x11hotkeyregistrar.h"
#include "support/linecapture.h"

#include <QGuiApplication>
#include <QtTest/QtTest>

// Without an X11 display (the offscreen platform) the real registrar says once that
// global shortcuts are unavailable, grabs nothing and still keeps the recordings.
class TestX11HotKeyRegistrarOffscreen : public QObject
{
    Q_OBJECT

private slots:
    void unavailableWithoutDisplay();
};

void TestX11HotKeyRegistrarOffscreen::unavailableWithoutDisplay()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    LineCapture lines;
    MemorySettingsBackend store;
    X11HotKeyRegistrar registrar(store);
    QVERIFY(!registrar.isAvailable());

    QObject context;
    int calls = 0;
    registrar.onKeyUp(QStringLiteral("activate"), &context, [&] { ++calls; });
    registrar.setEnabled(QStringLiteral("quickPaste1"), false);
    QVERIFY(registrar.setShortcut(QStringLiteral("activate"), HotKeyRegistrar::Shortcut{7, 0x100000}).ok());
    // Two passes let queued work run, including work the first pass queues, so a repeated report
    // would show up in the captured lines.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QCOMPARE(lines.lines(),
             QStringList{QStringLiteral("global shortcuts are unavailable: the program does not run on an X11 display")});
    QCOMPARE(registrar.shortcut(QStringLiteral("activate")), (HotKeyRegistrar::Shortcut{7, 0x100000}));
    // The stored value puts the key code and the flags in hex, joined by a colon.
    QCOMPARE(store.value(QStringLiteral("activate"))->toString(), QStringLiteral("7:0x100000"));
    QVERIFY(!registrar.isEnabled(QStringLiteral("quickPaste1")));
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestX11HotKeyRegistrarOffscreen)
#include "tst_x11hotkeyregistraroffscreen.moc"
