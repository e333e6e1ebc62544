/*
 * Tests, on the X server that XvfbSession runs, when X11PasteTarget replaces its recorded previous
 * window, where focus goes once the history is hidden, and how a paste behaves under XWayland.
 * Helpers run xdotool and xclip through XvfbSession::run and build bare X windows with chosen
 * _NET_WM_WINDOW_TYPE and _NET_WM_PID properties. When nothing else makes a window active, they
 * write the root's _NET_ACTIVE_WINDOW directly. Each test makes a PasteTargetWindow active and
 * records it, then changes the active window and checks previousWindow(), the active window or the
 * text that arrived.
 */
#include "platform/x11/x11display.h"
#include "support/linecapture.h"
#include "support/pastetargetwindow.h"
#include "support/x11pasterig.h"
#include "support/xvfbsession.h"
#include "vocabulary/pasteboardtype.h"

#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

// True only when xdotool exits with code 0.
bool xdotool(const QStringList &arguments)
{
    return XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode == 0;
}

bool activateWindow(quint64 window)
{
    // With --sync, xdotool waits until the window is active, so callers can read activeWindow()
    // right after it returns.
    return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
}

quint64 activeWindow()
{
    // With no output or output that is not a number, toULongLong yields 0, the same value the none
    // candidate expects.
    return QString::fromUtf8(XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")})
                                 .standardOutput)
        .trimmed()
        .toULongLong();
}

ClipboardItemPtr entry(const QString &text)
{
    // Builds an item that holds only the text, under the plain string type, stamped with the
    // current UTC time; both optional arguments stay empty.
    return std::make_shared<ClipboardItem>(ItemData{{PasteboardType::string, text.toUtf8()}}, std::nullopt,
                                           std::nullopt, QDateTime::currentDateTimeUtc());
}

QString clipboardText()
{
    // Reads the CLIPBOARD selection rather than PRIMARY, which is where a copied entry is expected
    // to wait.
    return QString::fromUtf8(XvfbSession::run({QStringLiteral("xclip"), QStringLiteral("-o"),
                                               QStringLiteral("-selection"), QStringLiteral("clipboard")})
                                 .standardOutput);
}

// A window of an X client of the test's own, not of Qt: a dock, the desktop,
// or a window that claims this process's pid.
class RawWindow
{
public:
    // A normal window gets no type property; dock and desktop get _NET_WM_WINDOW_TYPE set to the
    // matching atom.
    enum class Type { normal, dock, desktop };

    // The window belongs to this object's own X11Display connection, separate from the program's.
    RawWindow(Type type, bool claimOurPid, bool map) : m_display(X11Display::applicationDisplayName())
    {
        Display *d = m_display.get();
        // A 120×40 window at (10,10) on the root, with no border.
        m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 120, 40, 0, 0, 0);
        if (type != Type::normal) {
            const Atom value = XInternAtom(d, type == Type::dock ? "_NET_WM_WINDOW_TYPE_DOCK"
                                                                 : "_NET_WM_WINDOW_TYPE_DESKTOP", False);
            // Format 32 with a single item, so Xlib reads the data as one Atom.
            XChangeProperty(d, m_window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&value), 1);
        }
        if (claimOurPid) {
            // Held as unsigned long because Xlib reads format-32 property data as longs.
            const unsigned long pid = static_cast<unsigned long>(::getpid());
            XChangeProperty(d, m_window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&pid), 1);
        }
        // An unmapped window exists on the server but is never shown; the unlisted candidate
        // relies on this.
        if (map)
            XMapWindow(d, m_window);
        // The sync makes the window and its properties exist on the server before the id is handed
        // to other clients such as xdotool.
        XSync(d, False);
    }
    ~RawWindow() { destroy(); }
    // Can be called more than once: m_window 0 marks it destroyed, so the destructor does nothing
    // after an explicit destroy.
    void destroy()
    {
        if (!m_window)
            return;
        XDestroyWindow(m_display.get(), m_window);
        XSync(m_display.get(), False);
        m_window = 0;
    }
    quint64 id() const { return m_window; }

private:
    X11Display m_display;
    Window m_window = 0;
};

// Writes the root's active window, as a window manager (or XWayland) leaves it.
void setActiveWindowProperty(quint64 window)
{
    // Uses a short-lived connection of its own; the XSync before it closes makes the write visible
    // to xdotool getactivewindow. Passing 0 writes None.
    X11Display display(X11Display::applicationDisplayName());
    Display *d = display.get();
    const Window value = Window(window);
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&value), 1);
    XSync(d, False);
}

// Yields an id that the server issued but that names no window any more.
quint64 destroyedWindowId()
{
    RawWindow window(RawWindow::Type::normal, false, false);
    const quint64 id = window.id();
    window.destroy();
    return id;
}

// What becomes active after the first record. Of these, only otherApplication is another client's
// live, mapped, normal window.
enum class Candidate { ownQtWindow, ownByPid, dock, desktop, destroyed, unlisted, none, otherApplication };

// Sets the environment of an XWayland session for the life of the object.
class WaylandSession
{
public:
    // Saves the previous value, null when unset, so the destructor can put it back; the test then
    // checks that the target reports XWayland.
    WaylandSession() : m_saved(qgetenv("WAYLAND_DISPLAY")) { qputenv("WAYLAND_DISPLAY", "wayland-test"); }
    ~WaylandSession()
    {
        // isNull tells an unset variable from one set to an empty value.
        if (m_saved.isNull())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", m_saved);
    }

private:
    QByteArray m_saved;
};

} // namespace

Q_DECLARE_METATYPE(Candidate)

class TestPasteTargetRecord : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Releases shift and super after each test so that held modifiers do not carry into the
        // next one.
        xdotool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("super")});
    }

    // Only another application's live window replaces the record: with the
    // settings window active at the hot key, the record would otherwise be a
    // window that the show closes.
    void whatReplacesTheRecord_data()
    {
        QTest::addColumn<Candidate>("candidate");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("a window of the program") << Candidate::ownQtWindow << false;
        QTest::newRow("a window with the program's pid") << Candidate::ownByPid << false;
        QTest::newRow("a dock") << Candidate::dock << false;
        QTest::newRow("the desktop") << Candidate::desktop << false;
        QTest::newRow("a destroyed window") << Candidate::destroyed << false;
        QTest::newRow("a window the manager does not list") << Candidate::unlisted << false;
        QTest::newRow("no window") << Candidate::none << false;
        QTest::newRow("another application") << Candidate::otherApplication << true;
    }

    void whatReplacesTheRecord()
    {
        QFETCH(Candidate, candidate);
        QFETCH(bool, replaces);
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow first(session);
        QVERIFY(first.waitUntilShown());
        // Baseline: the first window is recorded before any candidate appears.
        QVERIFY(activateWindow(first.window()));
        X11PasteTarget target(X11Display::applicationDisplayName());
        QVERIFY(!target.isXWayland());
        target.recordActiveWindow();
        QCOMPARE(quint64(target.previousWindow()), first.window());

        // These owners keep the candidate's window alive until the second record has been taken.
        std::unique_ptr<QWidget> own;
        std::unique_ptr<RawWindow> raw;
        std::unique_ptr<PasteTargetWindow> other;
        quint64 active = 0;
        switch (candidate) {
        case Candidate::ownQtWindow:
            own = std::make_unique<QWidget>();
            own->setWindowTitle(QStringLiteral("settings"));
            own->show();
            QVERIFY(QTest::qWaitForWindowExposed(own.get()));
            QVERIFY(activateWindow(own->winId()));
            active = own->winId();
            break;
        case Candidate::ownByPid:
            raw = std::make_unique<RawWindow>(RawWindow::Type::normal, true, true);
            // Retried, since activating a window that was only just mapped may not succeed at
            // once.
            QTRY_VERIFY(activateWindow(raw->id()));
            active = raw->id();
            break;
        case Candidate::dock:
        case Candidate::desktop:
            raw = std::make_unique<RawWindow>(candidate == Candidate::dock ? RawWindow::Type::dock
                                                                           : RawWindow::Type::desktop,
                                              false, true);
            // Docks and the desktop are not activated through xdotool; the property write below
            // makes them the active window.
            active = raw->id();
            break;
        case Candidate::destroyed:
            active = destroyedWindowId();
            break;
        case Candidate::unlisted:
            raw = std::make_unique<RawWindow>(RawWindow::Type::normal, false, false);
            active = raw->id();
            break;
        case Candidate::none:
            break;
        case Candidate::otherApplication:
            other = std::make_unique<PasteTargetWindow>(session);
            QVERIFY(other->waitUntilShown());
            QVERIFY(activateWindow(other->window()));
            active = other->window();
            break;
        }
        // Where neither xdotool nor a window manager made the candidate active (dock, desktop,
        // destroyed, unlisted, none), the root property is written the way a manager would leave
        // it.
        if (activeWindow() != active)
            setActiveWindowProperty(active);
        QCOMPARE(activeWindow(), active);

        target.recordActiveWindow();
        // For example, with the dock as the candidate, active holds the dock's id but the record
        // must still be the first window.
        QCOMPARE(quint64(target.previousWindow()), replaces ? active : first.window());
    }

    // Opened over A, put away, then B chosen: a quick paste goes to B, where
    // the user is, not back to A.
    void aQuickPasteGoesToTheActiveApplication()
    {
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow a(session), b(session);
        QVERIFY(a.waitUntilShown() && b.waitUntilShown());
        QVERIFY(activateWindow(a.window()));
        X11PasteRig rig(X11Display::applicationDisplayName());
        // With the recorder set, hiding the app window records the active window, as the hide does
        // in the real program.
        rig.hider.recorder = &rig.target;

        // The history over A, then Escape.
        rig.target.recordActiveWindow();
        rig.history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.history));
        QVERIFY(activateWindow(rig.history.winId()));
        // Escape: hide first, then restoreFocus must hand the keyboard back to A.
        rig.hider.hideAppWindow();
        rig.target.restoreFocus();
        QTRY_COMPARE(activeWindow(), a.window());

        // The user now picks B. The last record named A, yet the paste must reach B and leave the
        // focus there.
        QVERIFY(activateWindow(b.window()));
        rig.manager->copyToPasteboard(entry(QStringLiteral("quick")), true);
        rig.manager->paste();
        QTRY_COMPARE_WITH_TIMEOUT(b.text(), QStringLiteral("quick"), 5000);
        QCOMPARE(a.text(), QString());
        QCOMPARE(activeWindow(), b.window());
    }

    // The focus goes back after Escape, but never over a window the user chose.
    void focusGoesBackUnlessTheUserMovedOn_data()
    {
        QTest::addColumn<bool>("userChoosesAnother");
        QTest::newRow("history put away") << false;
        QTest::newRow("another window chosen") << true;
    }

    void focusGoesBackUnlessTheUserMovedOn()
    {
        QFETCH(bool, userChoosesAnother);
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow a(session), b(session);
        QVERIFY(a.waitUntilShown() && b.waitUntilShown());
        QVERIFY(activateWindow(a.window()));
        X11PasteTarget target(X11Display::applicationDisplayName());
        target.recordActiveWindow();
        QWidget history;
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        QVERIFY(activateWindow(history.winId()));

        // Choosing B before the hide makes the record below replace A with B, so restoreFocus goes
        // to B.
        if (userChoosesAnother)
            QVERIFY(activateWindow(b.window()));
        target.recordActiveWindow(); // the hide records too
        history.hide();
        target.restoreFocus();
        const quint64 expected = userChoosesAnother ? b.window() : a.window();
        QTRY_COMPARE(activeWindow(), expected);
        // Waiting, then checking again, shows that nothing moves the focus away once it has
        // settled.
        QTest::qWait(200);
        QCOMPARE(activeWindow(), expected);
    }

    // Under XWayland no active X11 window means a Wayland window has the
    // keyboard: nothing is brought back and no keystroke goes out; the entry
    // waits on the clipboard and the user is told once how to paste it. An
    // active X11 window is pasted into as anywhere.
    void underXWayland_data()
    {
        QTest::addColumn<Candidate>("candidate");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("an X11 window active") << Candidate::otherApplication << true;
        QTest::newRow("no active window") << Candidate::none << false;
        QTest::newRow("a destroyed window named") << Candidate::destroyed << false;
    }

    void underXWayland()
    {
        QFETCH(Candidate, candidate);
        QFETCH(bool, pasted);
        XvfbSession &session = XvfbSession::current();
        PasteTargetWindow x11(session);
        QVERIFY(x11.waitUntilShown());
        QVERIFY(activateWindow(x11.window()));
        // Made before the rig and kept until the test ends, so the rig's target sees the XWayland
        // environment.
        WaylandSession wayland;
        X11PasteRig rig(X11Display::applicationDisplayName());
        QVERIFY(rig.target.isXWayland());
        rig.hider.recorder = &rig.target;
        // Shown while an X11 window was active, then maybe left for a Wayland one.
        rig.target.recordActiveWindow();
        QCOMPARE(quint64(rig.target.previousWindow()), x11.window());
        if (candidate != Candidate::otherApplication)
            setActiveWindowProperty(candidate == Candidate::none ? 0 : destroyedWindowId());

        // Collects the log lines written from here on.
        LineCapture lines;
        const QString notSent = QStringLiteral("paste keystroke not sent: no X11 window was active");
        rig.manager->copyToPasteboard(entry(QStringLiteral("first")), true);
        rig.manager->paste();
        if (pasted) {
            QTRY_COMPARE_WITH_TIMEOUT(x11.text(), QStringLiteral("first"), 5000);
            QVERIFY(lines.linesStartingWith(notSent).isEmpty());
            return;
        }
        // A second copy and paste checks that the message is logged only once, giving a count of 1
        // after two pastes.
        rig.manager->copyToPasteboard(entry(QStringLiteral("again")), true);
        rig.manager->paste();
        QTest::qWait(300);
        // The poster recorded no event, so no keystroke went out.
        QVERIFY(rig.poster.events.isEmpty());
        QCOMPARE(x11.text(), QString());
        QCOMPARE(lines.linesStartingWith(notSent).size(), 1);
        // The newest entry waits on the clipboard for the user to paste by hand.
        QCOMPARE(clipboardText(), QStringLiteral("again"));
        // Nothing is brought back: the recorded X11 window must stay inactive.
        rig.target.restoreFocus();
        QTest::qWait(100);
        QVERIFY(activeWindow() != x11.window());
    }
};

QUOBBLE_X11_TEST_MAIN(TestPasteTargetRecord)
#include "tst_pastetargetrecord_x11.moc"
