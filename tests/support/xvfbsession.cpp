/*
 * Runs tests against a private X server. The session starts a server that reports its own display
 * number, optionally a window manager, and points DISPLAY at it until destruction. Every child
 * goes through one fork/exec path that prepares argv and environment before forking, forces
 * DISPLAY to the session's display, and passes on at most one extra descriptor. Started pids stay
 * listed until reaped, and isRunning caches exit statuses for waitForExit. The test binary doubles
 * as its own helper: main dispatches on a switch to clipboard owners, a burst writer or a window,
 * and otherwise runs the tests with this session as current.
 */
#include "xvfbsession.h"

#include "pastetargetwindow.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The session main() is running tests under; current() aborts when none is set.
XvfbSession *s_current = nullptr;

// The first argument that makes a child run of this same binary act as a helper instead of running
// the test suite.
const char helperSwitch[] = "--quobble-helper";

// Absolute path of the running binary, so helpers re-execute exactly this test executable.
QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The last 2000 bytes of a log, appended to startup errors; empty when the log cannot be opened.
QString tail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = file.readAll();
    return QString::fromLocal8Bit(all.right(2000)).trimmed();
}

// Whether the root window of the display carries _NET_SUPPORTING_WM_CHECK.
bool windowManagerReady(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    // A fresh connection per check, dropped afterwards, so this can be polled before the test
    // process has any connection of its own.
    xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    bool ready = false;
    static const char atomName[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1: if no client has interned the atom yet, the reply is XCB_ATOM_NONE and
    // the window manager counts as not ready.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(atomName) - 1, atomName), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // Ready only when the property holds exactly one window id, 4 bytes of type WINDOW; any
        // other shape counts as not ready.
        ready = reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4;
        free(reply);
    }
    free(atom);
    xcb_disconnect(c);
    return ready;
}

// Writes the number of SelectionRequest events seen so far to a file, after each one.
class RequestCounter : public QAbstractNativeEventFilter
{
public:
    explicit RequestCounter(QString path)
        : m_path(std::move(path))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        // The high bit of response_type marks events sent by another client; masking it lets those
        // SelectionRequests count too.
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            // The file is rewritten with the running total after each request, so a reader always
            // sees the latest count, e.g. 3 after the third.
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray::number(++m_count));
        }
        // Never consumes the event, so Qt still answers the request.
        return false;
    }

private:
    QString m_path;
    int m_count = 0;
};

} // namespace

// DISPLAY's previous state is captured before startServer overwrites it, so the destructor can
// restore or unset it.
XvfbSession::XvfbSession(const Options &options)
    : m_hadDisplay(qEnvironmentVariableIsSet("DISPLAY"))
    , m_previousDisplay(qgetenv("DISPLAY"))
{
    if (!m_temp.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    // When the server fails, m_error is set and no window manager is started; when the window
    // manager fails, m_error is set and the server keeps running.
    if (!startServer(options))
        return;
    if (options.windowManager)
        startWindowManager();
}

XvfbSession::~XvfbSession()
{
    // Helpers first (newest first), then the window manager, then the server.
    while (!m_started.isEmpty())
        stop(m_started.constLast());
    stopWindowManager();
    if (m_serverPid > 0)
        terminate(m_serverPid);
    m_serverPid = -1;
    // DISPLAY is put back as it was, including unset, only after every child that used it is gone.
    if (m_hadDisplay)
        qputenv("DISPLAY", m_previousDisplay);
    else
        qunsetenv("DISPLAY");
    // Cleared only if it still points here, so another session's registration is left alone.
    if (s_current == this)
        s_current = nullptr;
}

// Forks and execs argv[0], looked up on the search path, with stdin, stdout and stderr taken from
// io or /dev/null and io.keepFd placed at descriptor 3. Returns the child pid, or -1 for an empty
// argv or a failed fork. Descriptors opened here for the child are closed in the parent before
// returning.
pid_t XvfbSession::spawn(const QStringList &argv, const Io &io)
{
    const int keepFd = io.keepFd;
    if (argv.isEmpty())
        return -1;
    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are allowed (the test process has threads).
    std::vector<std::string> storage;
    for (const QString &arg : argv)
        storage.push_back(arg.toLocal8Bit().toStdString());
    std::vector<char *> args;
    for (std::string &arg : storage)
        args.push_back(arg.data());
    args.push_back(nullptr);
    // The child runs on this session's display, whatever DISPLAY says by then.
    QStringList overrides = io.environment;
    if (!m_display.isEmpty())
        overrides.append(QStringLiteral("DISPLAY=") + m_display);
    // Matches by the name up to and including '=', so an override DISPLAY=:5 replaces an inherited
    // DISPLAY entry but not DISPLAYX.
    const auto overridden = [&overrides](const char *variable) {
        for (const QString &o : std::as_const(overrides)) {
            const QByteArray name = o.left(o.indexOf(QLatin1Char('=')) + 1).toLocal8Bit();
            if (std::strncmp(variable, name.constData(), size_t(name.size())) == 0)
                return true;
        }
        return false;
    };
    // The child's environment is this process's environ minus the overridden names, followed by
    // the overrides, so an override always wins.
    std::vector<std::string> environmentStorage;
    for (char **variable = environ; *variable; ++variable) {
        if (!overridden(*variable))
            environmentStorage.emplace_back(*variable);
    }
    for (const QString &o : std::as_const(overrides))
        environmentStorage.push_back(o.toLocal8Bit().toStdString());
    std::vector<char *> environment;
    for (std::string &variable : environmentStorage)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Output goes to a duplicate of io.outputFd when given, else is appended to io.logPath
    // (created with mode 0600), else to /dev/null; duplicating at 3 or above leaves the caller's
    // descriptor as it is and marks the copy close-on-exec.
    const int logFd = io.outputFd >= 0 ? ::fcntl(io.outputFd, F_DUPFD_CLOEXEC, 3)
        : io.logPath.isEmpty()
        ? -1
        : ::open(QFile::encodeName(io.logPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int inputFd = io.inputPath.isEmpty() ? -1
                                               : ::open(QFile::encodeName(io.inputPath).constData(), O_RDONLY | O_CLOEXEC);
    // Recorded before fork so the child can tell that the parent died before PR_SET_PDEATHSIG took
    // effect: getppid then differs and the child exits with 127.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Dies with the test process, even when that one crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        // The mask is inherited through fork and exec; clearing it lets the program receive the
        // SIGTERM that terminate sends.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::setpgid(0, 0); // keyboard signals of a terminal reach the test only
        ::dup2(inputFd >= 0 ? inputFd : nullFd, 0);
        ::dup2(logFd >= 0 ? logFd : nullFd, 1);
        ::dup2(logFd >= 0 ? logFd : nullFd, 2);
        // Every descriptor from first up is closed, so only 0 to 2 and, when kept, descriptor 3
        // reach the program.
        int first = 3;
        if (keepFd >= 0) {
            if (keepFd != 3)
                ::dup2(keepFd, 3); // dup2 clears close-on-exec
            else
                ::fcntl(3, F_SETFD, 0);
            first = 4;
        }
        ::close_range(first, ~0U, 0);
        ::execvpe(args[0], args.data(), environment.data());
        ::_exit(127);
    }
    // The parent's copies are closed here; the child already holds its own through dup2.
    if (nullFd >= 0)
        ::close(nullFd);
    if (logFd >= 0)
        ::close(logFd);
    if (inputFd >= 0)
        ::close(inputFd);
    return pid;
}

// Passes -displayfd 3 so the server writes the display number it picked to the pipe's write end,
// given to it as descriptor 3, rather than the session choosing a number.
bool XvfbSession::startServer(const Options &options)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString log = m_temp.filePath(QStringLiteral("xvfb.log"));
    QStringList argv{QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QStringLiteral("3"),
                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    argv += options.extraServerArguments;
    Io io;
    io.keepFd = fds[1];
    io.logPath = log;
    m_serverPid = spawn(argv, io);
    ::close(fds[1]);
    // With the parent's write end closed, the server holds the only one, so a read returning 0
    // below means it exited.
    if (m_serverPid < 0) {
        ::close(fds[0]);
        m_error = QStringLiteral("cannot start Xvfb");
        return false;
    }

    // The server writes its display number once it accepts connections.
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // Reads until a full line arrives or 15 s pass; each poll waits at most 100 ms, so the
    // deadline is checked at least that often.
    while (!number.endsWith('\n') && clock.elapsed() < 15000) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // the server exited
        number.append(buffer, n);
    }
    ::close(fds[0]);
    bool valid = false;
    const int displayNumber = number.trimmed().toInt(&valid);
    // For example "42\n" gives display :42; a missing newline (timeout or early exit) or a
    // non-number fails with the tail of the server log in m_error.
    if (!number.endsWith('\n') || !valid) {
        m_error = QStringLiteral("Xvfb did not report a display: ") + tail(log);
        terminate(m_serverPid);
        m_serverPid = -1;
        return false;
    }
    m_display = QLatin1Char(':') + QString::number(displayNumber);
    // Set in this process as well, so Qt and every later spawn use the session's server.
    qputenv("DISPLAY", m_display.toLocal8Bit());
    return true;
}

bool XvfbSession::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("icewm")).isEmpty()) {
        m_error = QStringLiteral("icewm is not installed (scripts/setup installs it)");
        return false;
    }
    const QString log = m_temp.filePath(QStringLiteral("icewm.log"));
    // Its own preferences, not the user's: a quiet task bar (see the file).
    const QString configuration = m_temp.filePath(QStringLiteral("icewm"));
    // A private folder named by ICEWM_PRIVCFG below, so the user's own preferences are not read.
    QDir().mkpath(configuration);
    QFile::copy(QStringLiteral(QUOBBLE_SOURCE_DIR "/tests/support/icewm/preferences"),
                configuration + QStringLiteral("/preferences"));
    Io io;
    io.logPath = log;
    io.environment = {QStringLiteral("ICEWM_PRIVCFG=") + configuration};
    m_windowManagerPid = spawn({QStringLiteral("icewm")}, io);
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 15 s until the root window advertises a window manager, stopping
    // early if the child has exited, which WNOHANG reaps here.
    while (clock.elapsed() < 15000) {
        if (windowManagerReady(m_display))
            return true;
        int status = 0;
        if (::waitpid(m_windowManagerPid, &status, WNOHANG) == m_windowManagerPid) {
            m_windowManagerPid = -1;
            m_error = QStringLiteral("icewm exited: ") + tail(log);
            return false;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("icewm did not become ready: ") + tail(log);
    terminate(m_windowManagerPid);
    m_windowManagerPid = -1;
    return false;
}

void XvfbSession::stopWindowManager()
{
    if (m_windowManagerPid > 0)
        terminate(m_windowManagerPid);
    m_windowManagerPid = -1;
}

// Sends SIGTERM, waits up to 2 s in 10 ms steps, then sends SIGKILL and blocks until the child is
// reaped.
void XvfbSession::terminate(pid_t pid)
{
    if (pid <= 0)
        return;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0)
        return; // already exited (and now reaped), or not our child
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT); // a stopped process acts on SIGTERM only once it runs again
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        if (::waitpid(pid, &status, WNOHANG) != 0)
            return;
        QThread::msleep(10);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// Launches with no input file, extra environment or output pipe.
pid_t XvfbSession::start(const QStringList &argv)
{
    return start(argv, Launch{});
}

pid_t XvfbSession::start(const QStringList &argv, const Launch &launch)
{
    Io io;
    io.inputPath = launch.inputPath;
    io.environment = launch.environment;
    int fds[2] = {-1, -1};
    // With an output request the caller gets a non-blocking read end, or -1 when the pipe or the
    // spawn fails; only the child keeps a write end.
    if (launch.output) {
        *launch.output = -1;
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return -1;
        io.outputFd = fds[1];
    }
    const pid_t pid = spawn(argv, io);
    if (fds[1] >= 0)
        ::close(fds[1]);
    if (launch.output) {
        if (pid > 0) {
            ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
            *launch.output = fds[0];
        } else {
            ::close(fds[0]);
        }
    }
    if (pid > 0) {
        m_exitStatus.remove(pid); // an earlier process's, under a reused pid
        // A listed pid is this session's to wait for, stop, and stop again in the destructor.
        m_started.append(pid);
    }
    return pid;
}

// Returns the raw waitpid status, first from the cache isRunning fills; a pid never started here
// gives nullopt at once. Otherwise polls every few ms while processing events, so this process's
// own events, such as clipboard requests, keep being handled. ECHILD also unlists the pid but
// yields nullopt.
std::optional<int> XvfbSession::waitForExit(pid_t pid, int timeoutMs)
{
    if (m_exitStatus.contains(pid))
        return m_exitStatus.take(pid);
    if (!m_started.contains(pid))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno == ECHILD)) {
            m_started.removeOne(pid);
            return reaped == pid ? std::optional<int>(status) : std::nullopt;
        }
        if (clock.elapsed() >= timeoutMs)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// True only if the process is seen stopped; qWaitFor ends early once the pid leaves the list, and
// the final isStopped check then returns false.
bool XvfbSession::waitUntilStopped(pid_t pid, int timeoutMs)
{
    return QTest::qWaitFor([&] { return isStopped(pid) || !m_started.contains(pid); }, timeoutMs) && isStopped(pid);
}

void XvfbSession::stop(pid_t pid)
{
    // Only pids still listed are ours and unreaped: a reaped pid may belong to someone else by now.
    if (!m_started.removeOne(pid))
        return;
    terminate(pid);
}

// A non-blocking wait: 0 means still running; otherwise the pid is unlisted and, when reaped here,
// its status is cached for waitForExit.
bool XvfbSession::isRunning(pid_t pid)
{
    if (!m_started.contains(pid))
        return false;
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == 0)
        return true;
    m_started.removeOne(pid);
    if (reaped == pid)
        m_exitStatus.insert(pid, status); // for waitForExit
    return false;
}

// Reads the state letter from /proc/<pid>/stat, 'T' meaning stopped; a pid not listed, or one
// without a readable stat file, counts as not stopped.
bool XvfbSession::isStopped(pid_t pid) const
{
    if (!m_started.contains(pid))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    // The state follows the last ')' and one space: in "12 (a) b) T 1" the last ')' is at index 8
    // and index 10 holds T.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "T";
}

// Runs a command through QProcess with stdin closed, outside the tracked children. Returns an
// empty Output when it does not start within 5 s; kills it after timeoutMs and returns the output
// so far; sets exitCode only on a normal exit.
XvfbSession::Output XvfbSession::run(const QStringList &argv, int timeoutMs)
{
    Output output;
    if (argv.isEmpty())
        return output;
    QProcess process;
    process.start(argv.first(), argv.mid(1));
    if (!process.waitForStarted(5000))
        return output;
    process.closeWriteChannel();
    // The loop ends on finished or on the timer, whichever comes first; a process that already
    // exited skips it.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        output.standardOutput = process.readAllStandardOutput();
        output.standardError = process.readAllStandardError();
        return output;
    }
    output.standardOutput = process.readAllStandardOutput();
    output.standardError = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        output.exitCode = process.exitCode();
    return output;
}

// Writes a count, then each (target, bytes) pair, with QDataStream; helperMain reads them back in
// that order. The helper keeps its request count beside the file under the .served name recorded
// here for requestsServed.
pid_t XvfbSession::startClipboardOwner(const QList<std::pair<QString, QByteArray>> &targets)
{
    // One file of (target, bytes) pairs: thousands of targets fit no command line.
    static int serial = 0;
    const QString path = m_temp.filePath(QStringLiteral("owner-%1.bin").arg(++serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QDataStream out(&file);
    out << qint64(targets.size());
    for (const auto &[target, bytes] : targets)
        out << target << bytes;
    file.close();
    if (out.status() != QDataStream::Ok || file.error() != QFileDevice::NoError)
        return -1;
    const pid_t pid = start({selfPath(), QString::fromLatin1(helperSwitch), QStringLiteral("clipboard-owner"), path});
    if (pid > 0)
        m_ownerReports.insert(pid, path + QStringLiteral(".served"));
    return pid;
}

// Gives 0 when the owner is unknown, has served nothing yet, or its report cannot be opened.
int XvfbSession::requestsServed(pid_t owner) const
{
    QFile file(m_ownerReports.value(owner));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// The helper takes the clipboard with this text as text/plain and then stops itself with SIGSTOP,
// so it owns the clipboard but answers nothing; waitUntilStopped tells when it got there.
pid_t XvfbSession::startStoppedClipboardOwner(const QByteArray &text)
{
    static int serial = 0;
    const QString path = m_temp.filePath(QStringLiteral("stopped-owner-%1.txt").arg(++serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return -1;
    file.close();
    return start({selfPath(), QString::fromLatin1(helperSwitch), QStringLiteral("stopped-clipboard-owner"), path});
}

// The helper sets prefix-0, prefix-1 and so on every intervalMs until durationMs has passed, then
// writes the number of writes and the monotonic time of the last one to reportPath.
pid_t XvfbSession::startBurstWriter(const QString &prefix, int intervalMs, int durationMs, const QString &reportPath)
{
    return start({selfPath(), QString::fromLatin1(helperSwitch), QStringLiteral("burst-writer"), prefix,
                  QString::number(intervalMs), QString::number(durationMs), reportPath});
}

// Each target's bytes go into a file of their own; the helper receives target and path pairs plus
// the options through RawClipboardOwner::arguments.
pid_t XvfbSession::startRawClipboardOwner(const QList<std::pair<QString, QByteArray>> &targets,
                                          const RawClipboardOwner::Options &options)
{
    static int serial = 0;
    QList<std::pair<QString, QString>> files;
    for (const auto &[target, bytes] : targets) {
        const QString path = m_temp.filePath(QStringLiteral("raw-owner-%1.bin").arg(++serial));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return -1;
        files.append({target, path});
    }
    return start(QStringList{selfPath(), QString::fromLatin1(helperSwitch), QStringLiteral("raw-clipboard-owner")}
                 + RawClipboardOwner::arguments(files, options));
}

// Empty names are still passed as arguments, so the positions stay fixed; helperMain skips an
// empty instance name and an empty GTK id.
pid_t XvfbSession::startWindow(const QString &applicationName, const QString &instanceName,
                               const QString &gtkApplicationId)
{
    return start({selfPath(), QString::fromLatin1(helperSwitch), QStringLiteral("window"), applicationName,
                  instanceName, gtkApplicationId});
}

XvfbSession &XvfbSession::current()
{
    if (!s_current)
        qFatal("no X11 test session: use QUOBBLE_X11_TEST_MAIN");
    return *s_current;
}

// Runs in a child started with helperSwitch: argv[2] picks the mode and later arguments are its
// parameters. Each Qt mode builds its application with an argc of 1, so Qt parses none of them.
// Returns 2 for unreadable input or an unknown mode.
int XvfbSession::helperMain(int argc, char **argv)
{
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool stopped = mode == QLatin1String("stopped-clipboard-owner");
    // A clipboard owner needs its data file as argv[3]; the stopped variant reads that file as
    // plain text instead of a QDataStream.
    if ((mode == QLatin1String("clipboard-owner") || stopped) && argc > 3) {
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        auto *mime = new QMimeData;
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        if (stopped) {
            mime->setData(QStringLiteral("text/plain"), file.readAll());
        } else {
            QDataStream in(&file);
            qint64 count = 0;
            in >> count;
            // Stops at the stated count or at the first read error; an error, e.g. from a
            // truncated file, ends the helper with 2 before it takes the clipboard.
            for (qint64 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                QString target;
                QByteArray bytes;
                in >> target >> bytes;
                mime->setData(target, bytes);
            }
            if (in.status() != QDataStream::Ok)
                return 2;
        }
        // Counts the requests for the clipboard's content (a reader's progress), in a file.
        RequestCounter counter(QString::fromLocal8Bit(argv[3]) + QStringLiteral(".served"));
        // Installed before the clipboard is taken, so the first request is counted.
        app.installNativeEventFilter(&counter);
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Returns once the server has confirmed the ownership.
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // Stopping after ownership is confirmed leaves the clipboard owned by a process that
        // answers nothing until it receives SIGCONT.
        if (stopped)
            ::raise(SIGSTOP);
        // Like xclip: serve until another program owns the clipboard.
        QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode changed) {
            if (changed == QClipboard::Clipboard && !clipboard->ownsClipboard())
                QCoreApplication::quit();
        });
        return app.exec();
    }
    if (mode == QLatin1String("raw-clipboard-owner")) {
        QStringList arguments;
        for (int i = 3; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return RawClipboardOwner::run(arguments);
    }
    // Needs the prefix, interval, duration and report path, in argv[3] to argv[6].
    if (mode == QLatin1String("burst-writer") && argc > 6) {
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        const int interval = std::atoi(argv[4]);
        const int duration = std::atoi(argv[5]);
        const QString report = QString::fromLocal8Bit(argv[6]);
        QClipboard *clipboard = QGuiApplication::clipboard();
        int written = 0;
        qint64 lastAt = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &app, [&] {
            // The report, e.g. "25 123456789\n", holds the number of writes and the time of the
            // last one; it is written once, on the first tick past the duration.
            if (clock.elapsed() >= duration) {
                timer.stop();
                QFile out(report);
                if (out.open(QIODevice::WriteOnly))
                    out.write(QByteArray::number(written) + ' ' + QByteArray::number(lastAt) + '\n');
                out.close();
                // Keeps serving the last text until another program takes the clipboard.
                QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode changed) {
                    if (changed == QClipboard::Clipboard && !clipboard->ownsClipboard())
                        QCoreApplication::quit();
                });
                return;
            }
            clipboard->setText(prefix + QLatin1Char('-') + QString::number(written), QClipboard::Clipboard);
            ++written;
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            // Nanoseconds on the monotonic clock, so the test can compare this with its own
            // CLOCK_MONOTONIC readings.
            lastAt = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
        });
        timer.start(interval);
        return app.exec();
    }
    if (mode == QLatin1String("window") && argc > 5) {
        const QString instance = QString::fromLocal8Bit(argv[4]);
        // The instance part of the window's class is read from RESOURCE_NAME, so the variable is
        // set before the application exists.
        if (!instance.isEmpty())
            qputenv("RESOURCE_NAME", instance.toLocal8Bit());
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        // WM_CLASS is fixed when the first window is created.
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[3]));
        QWidget window;
        window.setWindowTitle(QStringLiteral("helper window"));
        window.resize(300, 200);
        const QByteArray gtkId(argv[5]);
        // The property is written as UTF8_STRING on the native window before it is shown, so it is
        // already there when the window maps.
        if (!gtkId.isEmpty()) {
            auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
            xcb_connection_t *c = x11 ? x11->connection() : nullptr;
            if (c) {
                // only_if_exists 0 creates the atom when it is missing.
                const auto intern = [c](const char *name) {
                    xcb_intern_atom_reply_t *reply =
                        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
                    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
                    free(reply);
                    return atom;
                };
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                                    intern("_GTK_APPLICATION_ID"), intern("UTF8_STRING"), 8,
                                    uint32_t(gtkId.size()), gtkId.constData());
                xcb_flush(c);
            }
        }
        window.show();
        return app.exec();
    }
    std::fprintf(stderr, "unknown helper mode\n");
    return 2;
}

// A run with helperSwitch or in paste-target mode is a child of this binary and never starts a
// session. Without Xvfb the test counts as skipped and exits 0; a session that fails to start
// exits 1. Otherwise the tests run with the xcb platform forced and this session as current, and
// their result is returned.
int XvfbSession::main(int argc, char **argv, const Options &options,
                      const std::function<int(int, char **)> &tests)
{
    if (argc > 1 && std::strcmp(argv[1], helperSwitch) == 0)
        return helperMain(argc, argv);
    if (PasteTargetWindow::isTargetMode(argc, argv))
        return PasteTargetWindow::runTarget(argc, argv);

    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("SKIP: Xvfb is not installed; this X11 test needs it (scripts/setup installs it)\n");
        return 0;
    }
    XvfbSession session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "FAIL: cannot start the X11 test session: %s\n", qPrintable(session.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A private runtime folder with mode 0700 under the session's temporary folder, only when the
    // environment has none; if mkdir fails the variable stays unset.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = session.temporaryPath() + QStringLiteral("/runtime");
        if (::mkdir(QFile::encodeName(runtime).constData(), 0700) == 0)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    s_current = &session;
    const int result = tests(argc, argv);
    s_current = nullptr;
    return result;
}
