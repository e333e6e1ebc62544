/*
 * Drives the ignore pane and the X11 capture together on a virtual X server. A scripted picker
 * hands the pane an application's desktop entry, and a helper window of that application is made
 * active. xclip then copies text while that window is active. The capture's log lines, gathered by
 * LineCapture, and a spy on the manager's newItem signal show whether each copy was ignored or
 * published. Helper processes are recorded as they start and stopped after each test, while the
 * application fixtures are set up once for the whole case.
 */
#include "platform/apppicker.h"
#include "settings/ignoreappsview.h"
#include "settings/ignoreappsviewmodel.h"
#include "settings/ignoreview.h"
#include "support/linecapture.h"
#include "support/x11captureengine.h"
#include "ui/imagecache.h"
#include "support/xdgapplicationfixtures.h"
#include "support/xvfbsession.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QString editorId = QStringLiteral("org.quobble.FixtureEditor");

class OnePick : public AppPicker
{
public:
    // Hands out the scripted answer and leaves nullopt behind, so each answer serves one pick and
    // a later pick without a new answer gets nothing.
    std::optional<QUrl> pick() override { return std::exchange(answer, std::nullopt); }
    std::optional<QUrl> answer;
};

} // namespace

// The pane and the capture agree on what an application is: an application added
// in the pane is the one whose copies the capture ignores, found from its window.
class TestIgnoreViewX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fixtures = std::make_unique<XdgApplicationFixtures>();
        // A failure in initTestCase skips every test of the case, since each one needs the fixture
        // desktop entries.
        QVERIFY(m_fixtures->ok());
    }

    void cleanup()
    {
        // Stops every window and xclip process started during the test, so none is left running
        // into the next one.
        for (const pid_t pid : std::as_const(m_helpers))
            XvfbSession::current().stop(pid);
        m_helpers.clear();
    }

    void applicationAddedInThePaneIsIgnored()
    {
        QTemporaryDir folder;
        X11CaptureEngine engine(folder.path());
        // The spy is attached before listening starts, so no published item can be missed.
        QSignalSpy published(&engine.manager, &ClipboardManager::newItem);
        engine.manager.startListening();
        OnePick picker;
        ImageCache icons(engine.workspace);
        IgnoreView view(engine.settings, engine.bridge, picker, icons);
        IgnoreAppsView *apps = view.appsView();

        // The picker returns the editor's desktop entry, so clicking add must select the
        // application whose id is editorId.
        picker.answer = QUrl::fromLocalFile(m_fixtures->entryPath(editorId));
        apps->addButton()->click();
        QCOMPARE(view.viewModel().selectedApp()->bundleIdentifier, editorId);

        const pid_t editor = showWindow(QStringLiteral("QuobbleFixtureEditor"));
        // The ignored application is found from its window, so the wait is for the workspace to
        // report the editor's pid as the active window, up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(engine.workspace.activeWindow() && engine.workspace.activeWindow()->pid == editor, 10000);
        {
            LineCapture lines;
            const QString ignoring = QStringLiteral("ignoring clip from ignored app ") + editorId;
            // Success is the capture logging that it ignored a clip from editorId, and nothing may
            // reach newItem.
            QVERIFY(copyUntilRead(folder.path(), "typed in the editor", lines, [&] { return lines.lines().contains(ignoring); }));
            QCOMPARE(published.size(), 0);
        }

        // Removed through the pane: the next copy from the same window is captured.
        apps->removeButton()->click();
        // The editor must be gone from the pane's list before the second copy is made.
        for (const SystemApp &app : view.viewModel().apps())
            QVERIFY(app.bundleIdentifier != editorId);
        LineCapture lines;
        QVERIFY(copyUntilRead(folder.path(), "typed again", lines, [&] { return !published.isEmpty(); }));
        const auto item = published.constLast().at(0).value<ClipboardItemPtr>();
        // The published item still names editorId as its source: the same window is identified,
        // now without being ignored.
        QCOMPARE(item->sourceAppBundleIdentifier(), std::optional<QString>(editorId));
    }

private:
    pid_t showWindow(const QString &applicationName)
    {
        const pid_t pid = XvfbSession::current().startWindow(applicationName);
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    // Copies until the capture has read the copy (`read` holds). On a loaded machine
    // xclip may miss the reader's deadline, and the capture then skips that copy by
    // design: the copy is made again, as a user would.
    template<typename Read>
    bool copyUntilRead(const QString &folder, const QByteArray &bytes, LineCapture &lines, Read read)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            lines.clear();
            copy(folder, bytes);
            const auto skipped = [&] { return !lines.linesStartingWith(QStringLiteral("clipboard owner ")).isEmpty(); };
            if (!QTest::qWaitFor([&] { return read() || skipped(); }, 10000)) {
                qWarning("lines: %s", qPrintable(lines.lines().join(u'\n')));
                return false;
            }
            // The wait ends on either outcome, so read is asked again to tell a read copy from a
            // skipped one; after three skips the helper gives up.
            if (read())
                return true;
        }
        return false;
    }

    void copy(const QString &folder, const QByteArray &bytes)
    {
        // The counter lives across calls and tests, so each copy gets a file name of its own in
        // the folder, such as copy-1 then copy-2.
        static int serial = 0;
        const QString path = folder + QStringLiteral("/copy-%1").arg(++serial);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // With -quiet, xclip stays in the foreground serving the clipboard from the file, so its
        // pid is kept and stopped in cleanup.
        const pid_t pid = XvfbSession::current().start({QStringLiteral("xclip"), QStringLiteral("-quiet"),
                                                        QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                        QStringLiteral("-i"), path});
        QVERIFY(pid > 0);
        m_helpers.append(pid);
    }

    std::unique_ptr<XdgApplicationFixtures> m_fixtures;
    QList<pid_t> m_helpers;
};

QUOBBLE_X11_TEST_MAIN(TestIgnoreViewX11)
#include "tst_ignoreview_x11.moc"
