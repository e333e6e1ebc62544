#include "platform/qt/qtlocalkeymonitor.h"
#include "support/xvfbsession.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Raw X key codes: positions, the same on every layout.
constexpr unsigned scanDigit1 = 10;
constexpr unsigned scanReturn = 36;
constexpr unsigned scanLeftCtrl = 37;
constexpr unsigned scanLeftAlt = 64;
constexpr unsigned scanRightAlt = 108;
constexpr unsigned scanA = 38; // "a" on us, "q" on fr

// Key events from "outside", as a keyboard would send them: raw key codes through
// XTest, on a connection of its own.
class Keyboard
{
public:
    Keyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    void down(unsigned code) { send(code, True); }
    void up(unsigned code) { send(code, False); }
    void tap(unsigned code)
    {
        down(code);
        up(code);
    }

private:
    void send(unsigned code, Bool press)
    {
        XTestFakeKeyEvent(m_display, code, press, CurrentTime);
        XSync(m_display, False);
    }
    Display *m_display;
};

struct Seen
{
    KeyEvent::Type type;
    int keyCode;
    uint32_t flags;
};

class Fixture
{
public:
    explicit Fixture(QList<int> swallow = {}) : m_swallow(std::move(swallow))
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(edit = new QLineEdit);
        widget.show();
        widget.activateWindow();
        edit->setFocus();
        token = monitor.addLocalMonitorForEvents([this](const KeyEvent &event, QWindow *window) {
            if (window == widget.windowHandle())
                seen.append({event.type, event.keyCode, event.modifierFlags});
            return m_swallow.contains(event.keyCode);
        });
    }
    bool ready() { return QTest::qWaitForWindowActive(&widget) && keyboard.ok(); }
    // Waits until the server has delivered everything sent so far.
    void settle() { QTest::qWait(100); }

    QWidget widget;
    QLineEdit *edit = nullptr;
    QtLocalKeyMonitor monitor;
    std::unique_ptr<QObject> token;
    QList<Seen> seen;
    Keyboard keyboard;

private:
    QList<int> m_swallow;
};

bool setLayout(const QString &layout)
{
    // This process stays connected, so the server keeps the layout.
    return XvfbSession::run({QStringLiteral("setxkbmap"), layout}).exitCode == 0;
}

} // namespace

class TestQtLocalKeyMonitorX11 : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setLayout(QStringLiteral("us")); }

    // Ctrl+1 is digit 1 by position, on a layout where that key types "&".
    void digitsByPosition_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("typedByDigit1");
        QTest::newRow("us") << "us" << "1";
        QTest::newRow("fr") << "fr" << "&";
    }

    void digitsByPosition()
    {
        QFETCH(QString, layout);
        QFETCH(QString, typedByDigit1);
        QVERIFY(setLayout(layout));
        Fixture fixture;
        QVERIFY(fixture.ready());

        // The layout is really in effect: the key types its own character.
        fixture.keyboard.tap(scanDigit1);
        QTRY_COMPARE(fixture.edit->text(), typedByDigit1);

        fixture.seen.clear();
        fixture.keyboard.down(scanLeftCtrl);
        fixture.keyboard.tap(scanDigit1);
        fixture.keyboard.up(scanLeftCtrl);
        // Ctrl down, the digit (its release is not an event of ours), Ctrl up.
        QTRY_COMPARE(fixture.seen.size(), 3);
        fixture.settle();
        QCOMPARE(fixture.seen.size(), 3);
        QCOMPARE(fixture.seen.at(1).type, KeyEvent::Type::keyDown);
        QCOMPARE(fixture.seen.at(1).keyCode, 18);
        QCOMPARE(fixture.seen.at(1).flags, KeyEvent::commandFlag);
        QCOMPARE(fixture.seen.at(0).keyCode, 55);
        QCOMPARE(fixture.seen.at(0).flags, KeyEvent::commandFlag);
        QCOMPARE(fixture.seen.at(2).flags, 0u);
    }

    // Each Alt key gives its own modifier-change events; the Option flag follows
    // the keys held, also with both at once and on a layout where right Alt is AltGr.
    void altKeys_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("us") << "us";
        QTest::newRow("fr") << "fr";
    }

    void altKeys()
    {
        QFETCH(QString, layout);
        QVERIFY(setLayout(layout));
        Fixture fixture;
        QVERIFY(fixture.ready());

        fixture.keyboard.down(scanLeftAlt);
        fixture.keyboard.up(scanLeftAlt);
        fixture.keyboard.down(scanRightAlt);
        fixture.keyboard.up(scanRightAlt);
        fixture.keyboard.down(scanLeftAlt);
        fixture.keyboard.down(scanRightAlt);
        fixture.keyboard.up(scanRightAlt);
        fixture.keyboard.up(scanLeftAlt);

        const uint32_t option = KeyEvent::optionFlag;
        const QList<std::pair<int, uint32_t>> expected{{58, option}, {58, 0},      {61, option}, {61, 0},
                                                       {58, option}, {61, option}, {61, option}, {58, 0}};
        QTRY_COMPARE(fixture.seen.size(), expected.size());
        fixture.settle();
        QCOMPARE(fixture.seen.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(fixture.seen.at(i).type, KeyEvent::Type::flagsChanged);
            QCOMPARE(fixture.seen.at(i).keyCode, expected.at(i).first);
            QCOMPARE(fixture.seen.at(i).flags, expected.at(i).second);
        }
    }

    // A swallowed Return never reaches the focused field; other keys do.
    void swallowed()
    {
        Fixture fixture({36});
        QVERIFY(fixture.ready());
        QSignalSpy returnPressed(fixture.edit, &QLineEdit::returnPressed);
        fixture.keyboard.tap(scanReturn);
        fixture.keyboard.tap(scanA);
        QTRY_COMPARE(fixture.edit->text(), QStringLiteral("a"));
        fixture.settle();
        QCOMPARE(returnPressed.size(), 0);
        // Once per event, and never for the releases.
        QCOMPARE(fixture.seen.size(), 2);

        fixture.token.reset();
        fixture.keyboard.tap(scanReturn);
        QTRY_COMPARE(returnPressed.size(), 1);
    }
};

QUOBBLE_X11_TEST_MAIN(TestQtLocalKeyMonitorX11)
#include "tst_qtlocalkeymonitor_x11.moc"
