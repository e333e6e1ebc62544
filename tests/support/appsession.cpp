/*
 * Runs the real program as a child process on an XvfbSession's display and lets tests drive and
 * observe it. The constructor builds a private folder tree and writes the settings file before any
 * launch. launch() starts the binary with an environment pointing into that tree and with a pipe
 * on its output; drain() splits that output into lines whenever the socket notifier fires or a
 * caller asks. ready(), stored() and the wait methods parse those lines, and the wait methods pump
 * the event loop between polls. Copies run as xclip children whose pipes stay open while they
 * serve, keys and window queries go through xdotool, and the destructor releases keys, stops the
 * program and the copiers, then closes their pipes.
 */
#include "appsession.h"

#include "xvfbsession.h"

#include "platform/qt/itemdatacodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a failing check's message readable.
constexpr int describedLines = 30;

// Trims the line, then matches either "ready t=N" or "ready n=N t=N", with "stored" in place of
// "ready", and accepts it only when the first word equals `word`. For example, "stored n=3 t=120"
// with "stored" gives count 3 and atNs 120, but with "ready" it gives none. A line without n=
// leaves count at -1. The pattern is static, so it is compiled only once across all calls.
std::optional<AppSession::Stamp> parseStamp(const QString &line, const QString &word)
{
    static const QRegularExpression pattern(QStringLiteral("^(ready|stored)(?: n=(\\d+))? t=(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(line.trimmed());
    if (!match.hasMatch() || match.captured(1) != word)
        return std::nullopt;
    AppSession::Stamp stamp;
    if (match.hasCaptured(2) && !match.captured(2).isEmpty())
        stamp.count = match.captured(2).toLongLong();
    stamp.atNs = match.captured(3).toLongLong();
    return stamp;
}

// Runs a short command (xdotool) to its end; its standard output, trimmed.
std::optional<QByteArray> runQuietly(const QStringList &argv)
{
    // Any nonzero exit code becomes none, so callers can test the result as a plain success flag.
    const XvfbSession::Output output = XvfbSession::run(argv);
    if (output.exitCode != 0)
        return std::nullopt;
    return output.standardOutput.trimmed();
}

} // namespace

AppSession::AppSession(XvfbSession &session)
    : AppSession(session, Options{})
{
}

AppSession::AppSession(XvfbSession &session, const Options &options)
    : m_session(session)
    , m_options(options)
{
    // Creates every folder that environment() points at, plus the Quobble folder under config so
    // the settings file below can be written. The base directory specification expects
    // XDG_RUNTIME_DIR to be private, hence mode 0700.
    for (const QString &folder : {homePath(), configHome() + QStringLiteral("/Quobble"), dataHome(),
                                  m_folder.filePath(QStringLiteral("cache")), runtimeDirectory()})
        QDir().mkpath(folder);
    ::chmod(QFile::encodeName(runtimeDirectory()).constData(), 0700);

    // Written before any launch. firstLaunch is left out when the option is none. The extra keys
    // are written last, so one that repeats persistHistory or historySize wins. sync() puts the
    // file on disk before the constructor returns.
    QSettings settings(settingsPath(), QSettings::IniFormat);
    if (options.firstLaunch)
        settings.setValue(QStringLiteral("firstLaunch"), *options.firstLaunch);
    settings.setValue(QStringLiteral("persistHistory"), options.persistHistory);
    settings.setValue(QStringLiteral("historySize"), options.historySize);
    for (const auto &[key, value] : options.extraSettings)
        settings.setValue(key, value);
    settings.sync();
}

AppSession::~AppSession()
{
    // Keys go up first. Next the program is stopped, and killed if it has not exited within 5 s.
    // Then each xclip that may still be serving is stopped, and only after that are the pipes
    // closed, so no copier meets a closed pipe while it runs.
    releaseKeys();
    if (m_pid > 0)
        stop(5000);
    for (const pid_t copier : std::as_const(m_copiers))
        m_session.stop(copier);
    for (const int fd : std::as_const(m_copierOutputs))
        ::close(fd);
    if (m_output >= 0)
        ::close(m_output);
}

QString AppSession::executable()
{
    return QStringLiteral(QUOBBLE_APP_EXECUTABLE);
}

QString AppSession::homePath() const
{
    return m_folder.filePath(QStringLiteral("home"));
}

QString AppSession::configHome() const
{
    return m_folder.filePath(QStringLiteral("config"));
}

QString AppSession::dataHome() const
{
    return m_folder.filePath(QStringLiteral("data"));
}

QString AppSession::runtimeDirectory() const
{
    return m_folder.filePath(QStringLiteral("runtime"));
}

QString AppSession::storePath() const
{
    return dataHome() + QStringLiteral("/Quobble/Quobble/history.sqlite");
}

QString AppSession::settingsPath() const
{
    return configHome() + QStringLiteral("/Quobble/Quobble.ini");
}

QStringList AppSession::environment() const
{
    return {QStringLiteral("HOME=") + homePath(),
            QStringLiteral("XDG_CONFIG_HOME=") + configHome(),
            QStringLiteral("XDG_DATA_HOME=") + dataHome(),
            QStringLiteral("XDG_CACHE_HOME=") + m_folder.filePath(QStringLiteral("cache")),
            QStringLiteral("XDG_RUNTIME_DIR=") + runtimeDirectory(),
            QStringLiteral("QT_QPA_PLATFORM=xcb"),
            QStringLiteral("QUOBBLE_QA=1"),
            QStringLiteral("QTEST_DISABLE_STACK_DUMP=1")};
}

// Refuses while a previous run is still alive. Otherwise it drops the previous run's descriptor,
// pending bytes and lines, so that ready(), stored() and lines() only ever see the current run.
bool AppSession::launch(const QStringList &arguments)
{
    if (m_pid > 0 && isRunning())
        return false;
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    if (m_output >= 0)
        ::close(m_output);
    m_output = -1;
    m_pending.clear();
    m_lines.clear();
    XvfbSession::Launch how;
    how.environment = environment();
    // start() receives m_output's address; the notifier below then watches that descriptor.
    how.output = &m_output;
    m_pid = m_session.start(QStringList{executable()} + arguments, how);
    if (m_pid <= 0)
        return false;
    // Read as it comes: a program blocked on a full pipe would look hung.
    m_notifier = std::make_unique<QSocketNotifier>(m_output, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
    return true;
}

bool AppSession::start(int timeoutMs)
{
    return launch() && waitReady(timeoutMs);
}

// Polls roughly every 12 ms. It returns false either when the time is up or when the program exits
// before writing its ready line.
bool AppSession::waitReady(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() >= timeoutMs || !isRunning())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool AppSession::isRunning()
{
    return m_pid > 0 && m_session.isRunning(m_pid);
}

// waitForExit clears m_pid once the program has been reaped, so a pid still set afterwards means
// the program outlived the timeout and gets SIGKILL. The code is none both on a timeout and on an
// exit by a signal.
std::optional<int> AppSession::stop(int timeoutMs)
{
    if (m_pid <= 0)
        return std::nullopt;
    ::kill(m_pid, SIGTERM);
    std::optional<int> code = waitForExit(timeoutMs);
    if (m_pid > 0) // still running, or ended by a signal
        kill();
    return code;
}

// SIGKILL is sent only to a process that is still running, and reaping is awaited for up to 10 s.
// The final drain keeps the last output in lines() after the run ends.
void AppSession::kill()
{
    if (m_pid <= 0)
        return;
    if (m_session.isRunning(m_pid)) {
        ::kill(m_pid, SIGKILL);
        m_session.waitForExit(m_pid, 10000);
    }
    drain();
    m_pid = -1;
}

// While the session reports no status, the pid is kept, so a later stop() or kill() still reaches
// the program. Once it is reaped, the output is drained and m_pid is cleared even for a death by
// signal, for which none is returned.
std::optional<int> AppSession::waitForExit(int timeoutMs)
{
    if (m_pid <= 0)
        return std::nullopt;
    const std::optional<int> status = m_session.waitForExit(m_pid, timeoutMs);
    if (!status)
        return std::nullopt;
    drain();
    m_pid = -1;
    if (!WIFEXITED(*status))
        return std::nullopt;
    return WEXITSTATUS(*status);
}

// Appends everything readable to m_pending. The loop stops when read returns 0 or fails with
// anything other than EINTR.
void AppSession::drain()
{
    if (m_output < 0)
        return;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n > 0) {
            m_pending.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // At end of file the pipe stays readable, so the notifier is switched off; otherwise it
        // would keep firing.
        if (n == 0 && m_notifier)
            m_notifier->setEnabled(false); // end of output: the program is gone
        break;
    }
    // Moves only complete lines to m_lines. A partial last line waits in m_pending for its
    // newline; for example, "ready t=5\nsto" yields one line and leaves "sto".
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
    }
}

QStringList AppSession::lines()
{
    drain();
    return m_lines;
}

// Each round rescans every line of the run, so a line written before the call also satisfies it.
// Unlike waitReady, it keeps waiting after the program has exited.
bool AppSession::waitForLine(const QString &prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                return true;
        }
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The first ready line of the current run, or none.
std::optional<AppSession::Stamp> AppSession::ready()
{
    for (const QString &line : lines()) {
        if (const std::optional<Stamp> stamp = parseStamp(line, QStringLiteral("ready")))
            return stamp;
    }
    return std::nullopt;
}

// Every stored line of the current run, in output order.
QList<AppSession::Stamp> AppSession::stored()
{
    QList<Stamp> stamps;
    for (const QString &line : lines()) {
        if (const std::optional<Stamp> stamp = parseStamp(line, QStringLiteral("stored")))
            stamps.append(*stamp);
    }
    return stamps;
}

// `count` is compared with the number of stored lines, not with their n= values.
bool AppSession::waitForStored(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (stored().size() < count) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QString AppSession::describe()
{
    const QStringList all = lines();
    QString text = QStringLiteral("program pid %1 (%2); last output:")
                       .arg(m_pid)
                       .arg(m_pid > 0 ? (isRunning() ? QStringLiteral("running") : QStringLiteral("exited"))
                                      : QStringLiteral("not running"));
    for (const QString &line : all.mid(qMax<qsizetype>(0, all.size() - describedLines)))
        text += QStringLiteral("\n    ") + line;
    return text;
}

// The bytes of the first representation with exactly this type.
std::optional<QByteArray> AppSession::Entry::bytes(const QString &type) const
{
    for (const Representation &r : data) {
        if (r.type == type)
            return r.bytes;
    }
    return std::nullopt;
}

// Each call opens a connection with its own name, because QSqlDatabase connections are registered
// globally by name. The database handle lives in the inner scope so that it is destroyed before
// removeDatabase(), which Qt requires. The store is opened read-only so that reading beside the
// running program never writes to it.
Result<QList<AppSession::Entry>> AppSession::readStore() const
{
    using R = Result<QList<Entry>>;
    static int serial = 0;
    const QString connection = QStringLiteral("appsession-store-%1").arg(++serial);
    R result = R::failure(QString());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFile::exists(storePath()) || !db.open()) {
            result = R::failure(QStringLiteral("cannot open the store: ") + db.lastError().text());
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // Newest first; rowid breaks ties between entries with the same creation date.
            if (!query.exec(QStringLiteral("SELECT rowid, id, hashedData, creationDate, data FROM ClipboardItem"
                                           " ORDER BY creationDate DESC, rowid DESC"))) {
                result = R::failure(QStringLiteral("cannot read the store: ") + query.lastError().text());
            } else {
                QList<Entry> entries;
                QString error;
                // The first row that does not decode stops the read, and the whole result is a
                // failure naming that rowid; no partial list is returned.
                while (query.next()) {
                    Entry entry;
                    entry.rowId = query.value(0).toLongLong();
                    entry.id = query.value(1).toString();
                    entry.hashedData = query.value(2).toString();
                    entry.creationDateMs = query.value(3).toLongLong();
                    Result<ItemData> data = ItemDataCodec::decode(query.value(4).toByteArray());
                    if (!data) {
                        error = QStringLiteral("row %1 does not decode: %2").arg(entry.rowId).arg(data.error());
                        break;
                    }
                    entry.data = std::move(data.value());
                    entries.append(std::move(entry));
                }
                result = error.isEmpty() ? R(std::move(entries)) : R::failure(error);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// Each copy gets a fresh numbered file in the session folder. A failed open or a short write
// returns 0 without starting xclip.
qint64 AppSession::copy(const QByteArray &bytes, const QString &target)
{
    const QString path = m_folder.filePath(QStringLiteral("copy-%1.bin").arg(++m_serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    const qint64 at = copyFile(path, target);
    QFile::remove(path); // xclip has read it all before it takes the clipboard
    return at;
}

// Finished copiers are reaped first, which closes their pipes. The loop then polls xclip's output
// in 20 ms steps for up to 60 s until it says it is waiting for a selection request. It returns 0
// if xclip ends first or the time runs out. The text collected so far stays in m_lastCopierSaid
// for requestsServed().
qint64 AppSession::copyFile(const QString &path, const QString &target)
{
    reapCopiers();
    int output = -1;
    XvfbSession::Launch how;
    how.output = &output;
    // -verbose keeps xclip in the foreground (its pid is the server's) and says when it
    // owns the clipboard; it has read the whole input by then.
    const pid_t pid = m_session.start({QStringLiteral("xclip"), QStringLiteral("-verbose"), QStringLiteral("-selection"),
                                       QStringLiteral("clipboard"), QStringLiteral("-t"), target, QStringLiteral("-i"), path},
                                      how);
    if (pid <= 0)
        return 0;
    // The pipe stays open while xclip lives: it writes a line per request it serves,
    // and a closed pipe would kill it (SIGPIPE) before it answers.
    m_copiers.append(pid);
    m_copierOutputs.insert(pid, output);
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    qint64 ownedAt = 0;
    while (clock.elapsed() < 60000) {
        pollfd p{output, POLLIN, 0};
        const int n = ::poll(&p, 1, 20);
        if (n > 0) {
            char buffer[4096];
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got == 0)
                break; // exited before owning the clipboard
            if (got > 0)
                said.append(buffer, got);
            if (said.contains("Waiting for selection request")) {
                ownedAt = monotonicNowNs();
                break;
            }
        }
        // The program under test may run beside us; our own events keep flowing too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    m_lastCopierSaid = said;
    return ownedAt;
}

// Appends whatever else the newest xclip has written, then takes the highest announced request
// number minus one. For example, output ending at "request number 3" gives 2. With no number at
// all, the result is 0.
int AppSession::requestsServed()
{
    const pid_t pid = lastCopier();
    if (pid <= 0 || !m_copierOutputs.contains(pid))
        return 0;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(m_copierOutputs.value(pid), buffer, sizeof buffer)) > 0)
        m_lastCopierSaid.append(buffer, got);
    // xclip -verbose says "Waiting for selection request number N" before the N-th.
    static const QRegularExpression waiting(QStringLiteral("request number (\\d+)"));
    int served = 0;
    for (auto it = waiting.globalMatch(QString::fromLatin1(m_lastCopierSaid)); it.hasNext();)
        served = qMax(served, it.next().captured(1).toInt() - 1);
    return served;
}

// Keeps only the copiers still running and closes the pipe of each one that has ended.
void AppSession::reapCopiers()
{
    QList<pid_t> running;
    for (const pid_t pid : std::as_const(m_copiers)) {
        if (m_session.isRunning(pid))
            running.append(pid);
        else
            ::close(m_copierOutputs.take(pid));
    }
    m_copiers = running;
}

bool AppSession::key(const QString &keys)
{
    return xdotoolKeys(QStringLiteral("key"), keys);
}

bool AppSession::keyDown(const QString &keys)
{
    return xdotoolKeys(QStringLiteral("keydown"), keys);
}

bool AppSession::keyUp(const QString &keys)
{
    return xdotoolKeys(QStringLiteral("keyup"), keys);
}

// Each name between '+' signs is recorded once, in first-press order. This happens before xdotool
// runs and also for keyup, so releaseKeys() covers the key even when the command fails.
bool AppSession::xdotoolKeys(const QString &command, const QString &keys)
{
    for (const QString &k : keys.split(QLatin1Char('+'))) {
        if (!m_pressed.contains(k))
            m_pressed.append(k);
    }
    return runQuietly({QStringLiteral("xdotool"), command, keys}).has_value();
}

bool AppSession::type(const QString &text, int delayMs)
{
    return runQuietly({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"),
                       QString::number(delayMs), text})
        .has_value();
}

// Takes the first window id that xdotool lists. Empty or unparsable output gives 0, which keeps
// the loop polling. The wait ends early when the program exits.
quint64 AppSession::waitForWindow(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && isRunning()) {
        const QByteArray found = runQuietly({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(m_pid)})
                                     .value_or(QByteArray());
        if (const quint64 window = found.split('\n').constFirst().trimmed().toULongLong())
            return window;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return 0;
}

// --sync makes xdotool wait until the window is active, so the keys reach it.
bool AppSession::keyIn(quint64 window, const QString &keys)
{
    if (!runQuietly({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                     QString::number(window)}))
        return false;
    return key(keys);
}

QString AppSession::activeWindowName() const
{
    return QString::fromUtf8(
        runQuietly({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
            .value_or(QByteArray()));
}

quint64 AppSession::activeWindow() const
{
    return runQuietly({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}).value_or(QByteArray()).toULongLong();
}

// 0 when xdotool fails or prints no number.
pid_t AppSession::activeWindowPid() const
{
    return pid_t(runQuietly({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
                     .value_or(QByteArray())
                     .toLong());
}

bool AppSession::showHistory(int timeoutMs)
{
    return key(QStringLiteral("super+shift+v")) && waitForActive(true, timeoutMs);
}

bool AppSession::hideHistory(int timeoutMs)
{
    return key(QStringLiteral("Escape")) && waitForActive(false, timeoutMs);
}

// The do-while checks at least once, even with a timeout of 0. The check compares the active
// window's pid with the program's pid.
bool AppSession::waitForActive(bool ours, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if ((activeWindowPid() == m_pid) == ours)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

// Looks for the substring in any output line of the current run.
bool AppSession::isCaptureRunner()
{
    return !lines().filter(QStringLiteral("Quobble is watching the clipboard")).isEmpty();
}

// Sends one keyup with all the remembered names in reverse order; for example,
// key("super+shift+v") is undone as v, shift, super. The list is cleared even when xdotool fails.
void AppSession::releaseKeys()
{
    // XTest keys stay down after xdotool exits. Released in reverse, so Super goes up
    // last and never alone after a press of its own.
    if (m_pressed.isEmpty())
        return;
    QStringList argv{QStringLiteral("xdotool"), QStringLiteral("keyup")};
    for (auto it = m_pressed.crbegin(); it != m_pressed.crend(); ++it)
        argv << *it;
    runQuietly(argv);
    m_pressed.clear();
}

// Uses the same clock as the program's t= stamps, so the two can be subtracted, as seconds times
// 1e9 plus nanoseconds.
qint64 AppSession::monotonicNowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
