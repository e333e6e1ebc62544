#pragma once

#include "rawclipboardowner.h"

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

// A private X server for one test process, and the helper processes a test runs on it.
//
// Typical X11 test:
//
//     #include "support/xvfbsession.h"
//     class TestThing : public QObject { Q_OBJECT ... };
//     QUOBBLE_X11_TEST_MAIN(TestThing)
//     #include "tst_thing_x11.moc"
//
// The macro starts `Xvfb -displayfd` (the server picks a free display number) and icewm
// before the QApplication exists, sets DISPLAY and QT_QPA_PLATFORM=xcb, runs the test
// class, and stops what it started. Without Xvfb on the machine the test prints one
// "SKIP" line and exits 0. Inside a test, XvfbSession::current() is that session.
//
// Helper processes (xclip, xdotool, ...) are started with start() and stopped with
// stop(); whatever is still running when the session ends is stopped by pid (SIGTERM,
// then SIGKILL), never by name. Every process started here also gets SIGTERM if the
// test process dies, so a crashed test leaves no server behind.
class XvfbSession
{
public:
    struct Options
    {
        bool windowManager = true;      // icewm, ready once _NET_SUPPORTING_WM_CHECK is on the root window
        QStringList extraServerArguments; // e.g. {"-extension", "XTEST"} for a server without XTest
    };

    // Starts the server (and the window manager) and points DISPLAY at it until the
    // session ends (then DISPLAY is as before); check ok() and error() afterwards.
    explicit XvfbSession(const Options &options);
    ~XvfbSession();
    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    bool ok() const { return m_serverPid > 0 && m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; } // ":N"
    bool hasWindowManager() const { return m_windowManagerPid > 0; }

    // Stops the window manager (the root properties it set stay behind, as after a crash).
    void stopWindowManager();

    // Starts a program on this session's display (stdin, stdout and stderr on /dev/null)
    // and remembers its pid; -1 when it cannot be started.
    pid_t start(const QStringList &argv);
    // The same with its environment, input and output chosen.
    struct Launch
    {
        QStringList environment; // "NAME=value", set or replaced ("NAME=" sets it empty)
        QString inputPath;       // standard input from this file (else /dev/null)
        // When set: standard output and error go to a pipe whose read end (close-on-exec,
        // non-blocking, the caller's to close) is stored here.
        int *output = nullptr;
    };
    pid_t start(const QStringList &argv, const Launch &launch);
    // Stops one process started here: SIGTERM, up to 2 s to exit, then SIGKILL.
    void stop(pid_t pid);
    // Whether a process started here is still running (reaps it when it has exited).
    bool isRunning(pid_t pid);
    // Whether a process started here is stopped (by SIGSTOP, its own or another's).
    bool isStopped(pid_t pid) const;
    // Waits (running the event loop) until a process started here exits, reaps it and
    // gives its wait status (see waitpid(2)); none when it is still running at the end.
    std::optional<int> waitForExit(pid_t pid, int timeoutMs);
    // Waits until a process started here is stopped (SIGSTOP), without reaping anything.
    bool waitUntilStopped(pid_t pid, int timeoutMs);

    // Runs a command to its end while the event loop keeps running (so this process can
    // serve a selection the command asks for); needs the application object. The command
    // sees the process environment (DISPLAY of the newest live session).
    struct Output
    {
        int exitCode = -1;      // -1 when it did not start, crashed or timed out
        QByteArray standardOutput;
        QByteArray standardError;
    };
    static Output run(const QStringList &argv, int timeoutMs = 10000);

    // Helpers that this test binary plays in a child process of its own; they need the
    // binary's main to be XvfbSession::main (QUOBBLE_X11_TEST_MAIN is), which also plays the
    // other application of a PasteTargetWindow.
    // A clipboard owner offering exactly these targets and bytes (a Qt owner also offers
    // TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS and the text aliases of text/plain);
    // it exits when another program takes the clipboard.
    pid_t startClipboardOwner(const QList<std::pair<QString, QByteArray>> &targets);
    // How many requests for its content (TARGETS included) such an owner has had so far.
    int requestsServed(pid_t owner) const;
    // An owner speaking the X protocol itself (RawClipboardOwner): exactly these
    // targets and TARGETS, steered by the options.
    pid_t startRawClipboardOwner(const QList<std::pair<QString, QByteArray>> &targets,
                                 const RawClipboardOwner::Options &options = {});
    // A clipboard owner offering text/plain that stops itself (SIGSTOP) as soon as the
    // server has confirmed its ownership: a hung owner. After SIGCONT it serves and
    // exits like the one above.
    pid_t startStoppedClipboardOwner(const QByteArray &text);
    // A writer that sets a new text every intervalMs for durationMs, then exits; the
    // texts are prefix + "-" + 0, 1, 2 ... and reportPath gets, at the end, the count
    // written and the CLOCK_MONOTONIC time of the last write ("<count> <ns>").
    pid_t startBurstWriter(const QString &prefix, int intervalMs, int durationMs, const QString &reportPath);
    // A shown 300x200 window whose WM_CLASS is (instanceName, applicationName); an
    // empty instanceName keeps Qt's default (the executable's base name). A non-empty
    // gtkApplicationId is set as _GTK_APPLICATION_ID on the window.
    pid_t startWindow(const QString &applicationName, const QString &instanceName = QString(),
                      const QString &gtkApplicationId = QString());

    // A folder that lives as long as the session.
    QString temporaryPath() const { return m_temp.path(); }

    // The session started by QUOBBLE_X11_TEST_MAIN; fatal when there is none.
    static XvfbSession &current();

    // The body of QUOBBLE_X11_TEST_MAIN: helper mode, or server + tests.
    static int main(int argc, char **argv, const Options &options, const std::function<int(int, char **)> &tests);

private:
    struct Io
    {
        int keepFd = -1;       // passed as fd 3
        QString logPath;       // standard output and error appended here
        int outputFd = -1;     // or written here
        QString inputPath;     // standard input from here
        QStringList environment;
    };
    pid_t spawn(const QStringList &argv, const Io &io);
    bool startServer(const Options &options);
    bool startWindowManager();
    void terminate(pid_t pid);
    static int helperMain(int argc, char **argv);

    QTemporaryDir m_temp;
    bool m_hadDisplay = false;
    QByteArray m_previousDisplay;
    QString m_display;
    QString m_error;
    pid_t m_serverPid = -1;
    pid_t m_windowManagerPid = -1;
    QList<pid_t> m_started;
    QHash<pid_t, int> m_exitStatus; // reaped by isRunning, not yet asked for
    QHash<pid_t, QString> m_ownerReports;
};

#define QUOBBLE_X11_TEST_MAIN_WITH(TestClass, sessionOptions)                                               \
    int main(int argc, char **argv)                                                                        \
    {                                                                                                      \
        return XvfbSession::main(argc, argv, sessionOptions, [](int testArgc, char **testArgv) {           \
            QApplication app(testArgc, testArgv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                                                     \
            TestClass tc;                                                                                  \
            return QTest::qExec(&tc, testArgc, testArgv);                                                  \
        });                                                                                                \
    }

// With icewm running. For other options pass a named value or a function call: a braced
// initialiser with commas is split by the preprocessor.
#define QUOBBLE_X11_TEST_MAIN(TestClass) QUOBBLE_X11_TEST_MAIN_WITH(TestClass, XvfbSession::Options{})
