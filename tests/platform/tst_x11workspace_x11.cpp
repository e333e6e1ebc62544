/*
 * Tests X11Workspace against a running X server session. Helper windows with a chosen WM_CLASS
 * class, instance and GTK application id are started through XvfbSession. Each test waits until
 * the workspace reports that helper's pid as active, then checks the identifier and file URL it
 * resolves from the desktop entries set up by XdgApplicationFixtures. The xcb helpers use Qt's own
 * connection to rewrite or delete root window properties, which produces states a window manager
 * would not. Helpers are recorded when started and stopped in cleanup after each test function,
 * and noWindowManager comes last because it stops the window manager for the rest of the run.
 */
#include "support/xdgapplicationfixtures.h"
#include "support/xvfbsession.h"

#include "platform/x11/x11workspace.h"
#include "platform/xdg/desktopentryindex.h"

#include <QTemporaryDir>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Yields null when Qt is not running on xcb, because the QX11Application native interface is then
// absent.
xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t *c)
{
    // Takes the root of the first screen listed in the connection setup.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // Blocks for the reply. With only_if_exists set to 0, the server creates the atom if no atom
    // of that name exists yet. A failed request gives a null reply and therefore XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setRootWindowProperty(const char *name, xcb_window_t value)
{
    xcb_connection_t *c = qtConnection();
    // Replaces the property with a single 32-bit WINDOW value (format 32, one element).
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root(c), internAtom(c, name), XCB_ATOM_WINDOW, 32, 1, &value);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: applied
}

void deleteRootProperty(const char *name)
{
    xcb_connection_t *c = qtConnection();
    // The deletion is only queued until the round trip below forces a reply, so it is in effect
    // before the workspace next reads the root.
    xcb_delete_property(c, root(c), internAtom(c, name));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_window_t rootWindowProperty(const char *name)
{
    xcb_connection_t *c = qtConnection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root(c), internAtom(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    // Reads at most one 32-bit unit of type WINDOW. A missing property, another type or a failed
    // request gives a length other than 4, and the result stays XCB_WINDOW_NONE.
    if (reply && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&window, xcb_get_property_value(reply), 4);
    std::free(reply);
    return window;
}

// The id of a window that existed and is gone.
xcb_window_t destroyedWindow()
{
    xcb_connection_t *c = qtConnection();
    // A 1x1 input-only child of the root is enough to obtain a real id. Destroying it and waiting
    // for the round trip leaves an id that names no window.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return window;
}

} // namespace

class TestX11Workspace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase skips every test function. The run needs Qt on xcb and a
        // session with a window manager.
        QVERIFY(qtConnection());
        QVERIFY(XvfbSession::current().hasWindowManager());
        m_fixtures = std::make_unique<XdgApplicationFixtures>();
        QVERIFY(m_fixtures->ok());
        // The index is built only after the fixtures report ok, and the shared workspace is built
        // from that index.
        m_entries = std::make_unique<DesktopEntryIndex>();
        m_workspace = std::make_unique<X11Workspace>(*m_entries);
    }

    void cleanup()
    {
        // Runs after every test function, including failed ones. Because of this, the next
        // activation wait sees only its own helper.
        for (const pid_t pid : std::as_const(m_helpers))
            XvfbSession::current().stop(pid);
        m_helpers.clear();
    }

    // The active window's desktop entry: identifier and the encoded file URL of the entry.
    void frontmostEntry_data()
    {
        QTest::addColumn<QString>("applicationName"); // the WM_CLASS class
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("gtkApplicationId");
        QTest::addColumn<QString>("expectedId");

        // Rows in order: a class matching StartupWMClass; an unknown class resolved through an
        // entry's Exec; a GTK application id taking precedence over a matching class; and an id
        // that names no entry, where the lookup falls back to the class.
        QTest::newRow("StartupWMClass") << "QuobbleFixtureEditor" << QString() << QString()
                                        << "org.quobble.FixtureEditor";
        QTest::newRow("executable named in Exec, no StartupWMClass")
            << "UnknownClass" << "unknown-instance" << QString() << "org.gnome.seahorse.Application";
        QTest::newRow("GTK application id first") << "QuobbleFixtureEditor" << "unknown-instance"
                                                  << "org.quobble.FixtureViewer" << "org.quobble.FixtureViewer";
        QTest::newRow("GTK application id naming no entry")
            << "QuobbleFixtureEditor" << QString() << "org.example.Missing" << "org.quobble.FixtureEditor";
    }

    void frontmostEntry()
    {
        QFETCH(QString, applicationName);
        QFETCH(QString, instance);
        QFETCH(QString, gtkApplicationId);
        QFETCH(QString, expectedId);

        const pid_t window = showWindow(applicationName, instance, gtkApplicationId);
        // Waits up to ten seconds for the manager to activate the new window. Comparing pids
        // ensures that the workspace sees this helper and not a leftover window.
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), qint64(window), 10000);

        const FrontmostApplication frontmost = m_workspace->frontmostApplication();
        QCOMPARE(frontmost.bundleIdentifier, std::optional<QString>(expectedId));
        QVERIFY(frontmost.bundleURL);
        // The fully encoded form percent-encodes the space in the fixtures' "data dirs" folder.
        // That is what the contains() check below relies on.
        const QString url = frontmost.bundleURL->toString(QUrl::FullyEncoded);
        QCOMPARE(url, QUrl::fromLocalFile(m_fixtures->entryPath(expectedId)).toString(QUrl::FullyEncoded));
        QVERIFY2(url.startsWith(QLatin1String("file:///")) && url.contains(QLatin1String("/data%20dirs/")),
                 qPrintable(url));
    }

    // An active window that no entry describes: an application without identifier or URL.
    void windowWithoutEntry()
    {
        QTemporaryDir empty;
        // XDG_DATA_DIRS is restored right after the query and before any comparison, so a failing
        // QCOMPARE cannot leave the empty directory in place for later test functions.
        const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        DesktopEntryIndex noEntries; // reads the folders named now
        // A local workspace over the empty index leaves the shared m_workspace and its entries
        // untouched.
        X11Workspace workspace(noEntries);
        const pid_t window = showWindow(QStringLiteral("QuobbleFixtureEditor"));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), qint64(window), 10000);
        const FrontmostApplication frontmost = workspace.frontmostApplication();
        qputenv("XDG_DATA_DIRS", dirs);
        QCOMPARE(frontmost.bundleIdentifier, std::nullopt);
        QCOMPARE(frontmost.bundleURL, std::nullopt);
    }

    // _NET_ACTIVE_WINDOW of 0 (between two activations) or of a window that is gone.
    void noUsableActiveWindow_data()
    {
        QTest::addColumn<bool>("zero");
        QTest::newRow("zero") << true;
        QTest::newRow("destroyed window") << false;
    }

    void noUsableActiveWindow()
    {
        QFETCH(bool, zero);
        const pid_t window = showWindow(QStringLiteral("QuobbleFixtureEditor"));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), qint64(window), 10000);
        // Precondition: with a real active window the workspace does resolve an identifier. The
        // nullopt expected below therefore comes from the rewritten property.
        QVERIFY(m_workspace->frontmostApplication().bundleIdentifier);

        // Writes _NET_ACTIVE_WINDOW directly, bypassing the manager. The helper window stays open,
        // and XCB_WINDOW_NONE is the value 0.
        setRootWindowProperty("_NET_ACTIVE_WINDOW", zero ? xcb_window_t(XCB_WINDOW_NONE) : destroyedWindow());
        const FrontmostApplication frontmost = m_workspace->frontmostApplication();
        QCOMPARE(frontmost.bundleIdentifier, std::nullopt);
        QCOMPARE(frontmost.bundleURL, std::nullopt);
        // The property must also make activeWindow report nothing, beyond failing the entry
        // lookup.
        QVERIFY(!m_workspace->activeWindow());
    }

    void bundles()
    {
        // urlForApplication maps an identifier to its entry file, and bundleAt reads that file
        // back with its identifier and display name.
        const std::optional<QUrl> url = m_workspace->urlForApplication(QStringLiteral("org.quobble.FixtureEditor"));
        QCOMPARE(url, std::optional<QUrl>(QUrl::fromLocalFile(m_fixtures->entryPath(QStringLiteral("org.quobble.FixtureEditor")))));
        const std::optional<ApplicationBundle> bundle = m_workspace->bundleAt(*url);
        QVERIFY(bundle);
        QCOMPARE(bundle->bundleIdentifier, QStringLiteral("org.quobble.FixtureEditor"));
        QCOMPARE(bundle->displayName, std::optional<QString>(QStringLiteral("Fixture Editor")));
        QCOMPARE(m_workspace->urlForApplication(QStringLiteral("org.example.Missing")), std::nullopt);
        // An https URL yields nothing even though its path ends in .desktop.
        QCOMPARE(m_workspace->bundleAt(QUrl(QStringLiteral("https://example.org/a.desktop"))), std::nullopt);
    }

    // Runs last: it stops the window manager.
    void noWindowManager()
    {
        const pid_t window = showWindow(QStringLiteral("QuobbleFixtureEditor"));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(), qint64(window), 10000);
        const xcb_window_t active = rootWindowProperty("_NET_ACTIVE_WINDOW");
        QVERIFY(active != XCB_WINDOW_NONE);

        // The manager's root properties outlive it; its check window does not.
        XvfbSession::current().stopWindowManager();
        // The property still names the live helper window, so the nullopt that follows does not
        // come from _NET_ACTIVE_WINDOW.
        QCOMPARE(rootWindowProperty("_NET_ACTIVE_WINDOW"), active);
        QCOMPARE(m_workspace->frontmostApplication().bundleIdentifier, std::nullopt);
        QVERIFY(!m_workspace->activeWindow());

        // A server that never had a manager has no properties at all.
        deleteRootProperty("_NET_ACTIVE_WINDOW");
        // With both properties gone, the workspace finds neither the active window nor a manager
        // check window.
        deleteRootProperty("_NET_SUPPORTING_WM_CHECK");
        const FrontmostApplication frontmost = m_workspace->frontmostApplication();
        QCOMPARE(frontmost.bundleIdentifier, std::nullopt);
        QCOMPARE(frontmost.bundleURL, std::nullopt);
    }

private:
    pid_t showWindow(const QString &applicationName, const QString &instance = QString(),
                     const QString &gtkApplicationId = QString())
    {
        const pid_t pid = XvfbSession::current().startWindow(applicationName, instance, gtkApplicationId);
        // Only positive pids are recorded for cleanup.
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    qint64 activePid()
    {
        const auto window = m_workspace->activeWindow();
        // Gives 0 when there is no active window, widened to qint64 so it compares with the pid in
        // the tests.
        return window ? window->pid : 0;
    }

    std::unique_ptr<XdgApplicationFixtures> m_fixtures;
    std::unique_ptr<DesktopEntryIndex> m_entries;
    std::unique_ptr<X11Workspace> m_workspace;
    // Pids of helpers started in the current test function; cleanup stops them and empties the
    // list.
    QList<pid_t> m_helpers;
};

QUOBBLE_X11_TEST_MAIN(TestX11Workspace)
#include "tst_x11workspace_x11.moc"
