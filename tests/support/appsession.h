#pragma once

#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

class QSocketNotifier;
class XvfbSession;

// The real program (the `quobble` binary of this build) on an XvfbSession's display,
// started the way a user's desktop starts it, with a home of its own:
//
//     AppSession app(XvfbSession::current());
//     QVERIFY2(app.start(), qPrintable(app.describe()));
//     const qint64 copiedAt = app.copy("some text");
//     QVERIFY2(app.waitForStored(1, 5000), qPrintable(app.describe()));
//
// Fresh HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR (0700)
// under one temporary folder; the settings file is written before the first start
// (firstLaunch unless it is none, persistHistory, historySize and any extra keys). The
// program runs with QUOBBLE_QA=1, which makes it write "ready t=<ns>" once started (the
// Getting Started window up, or the tray icon and the poll running) and "stored
// n=<entries> t=<ns>" per stored copy (CLOCK_MONOTONIC, never content); those are read
// from its output. The store is read read-only, beside the running program.
//
// Copies go through xclip, keys through xdotool. Every process is stopped by pid;
// XTest keys pressed through key() are released at the end.
class AppSession
{
public:
    struct Options
    {
        std::optional<bool> firstLaunch = false; // none: not written, as on a first start
        bool persistHistory = true;
        int historySize = 1000;
        QList<std::pair<QString, QVariant>> extraSettings; // e.g. {"playSounds", false}
    };

    explicit AppSession(XvfbSession &session);
    AppSession(XvfbSession &session, const Options &options);
    ~AppSession();
    AppSession(const AppSession &) = delete;
    AppSession &operator=(const AppSession &) = delete;

    static QString executable();

    QString homePath() const;
    QString configHome() const;
    QString dataHome() const;
    QString runtimeDirectory() const;
    QString storePath() const;
    QString settingsPath() const;
    // Environment entries ("NAME=value") the program runs with.
    QStringList environment() const;

    // Starts the program; start() also waits for its "ready" line.
    bool launch(const QStringList &arguments = {});
    bool start(int timeoutMs = 30000);
    bool waitReady(int timeoutMs = 30000);
    pid_t pid() const { return m_pid; }
    bool isRunning();
    // SIGTERM, then the exit code (none when it did not exit normally in time; then it is killed).
    std::optional<int> stop(int timeoutMs = 15000);
    // SIGKILL, reaped before returning.
    void kill();
    // The exit code once it exits by itself (none on a signal or when still running).
    std::optional<int> waitForExit(int timeoutMs);

    // The output lines of the current run (the program's diagnostics; never content).
    QStringList lines();
    bool waitForLine(const QString &prefix, int timeoutMs);
    struct Stamp
    {
        qint64 count = -1; // n=
        qint64 atNs = 0;   // t=, CLOCK_MONOTONIC
    };
    std::optional<Stamp> ready();
    QList<Stamp> stored();
    // Until the current run has written at least `count` stored lines.
    bool waitForStored(int count, int timeoutMs);
    // What a failing check shows: pid, state and the last output lines.
    QString describe();

    // The store as it is on disk now, newest first.
    struct Entry
    {
        qint64 rowId = 0;
        QString id;
        QString hashedData;
        qint64 creationDateMs = 0;
        ItemData data;
        std::optional<QByteArray> bytes(const QString &type) const;
    };
    Result<QList<Entry>> readStore() const;

    // Copies with xclip (-selection clipboard -t target); returns CLOCK_MONOTONIC ns at
    // the moment xclip owns the clipboard, 0 when it failed. xclip serves until another
    // program takes the clipboard.
    qint64 copy(const QByteArray &bytes, const QString &target = QStringLiteral("UTF8_STRING"));
    qint64 copyFile(const QString &path, const QString &target = QStringLiteral("UTF8_STRING"));
    // The pid of the newest xclip (still serving until the next copy).
    pid_t lastCopier() const { return m_copiers.isEmpty() ? -1 : m_copiers.constLast(); }
    // How many requests (TARGETS included) the newest xclip has served so far.
    int requestsServed();

    // xdotool key <keys> (e.g. "super+shift+v"); remembered for the release at the end.
    bool key(const QString &keys);
    // xdotool keydown / keyup <keys>: a key held down.
    bool keyDown(const QString &keys);
    bool keyUp(const QString &keys);
    // xdotool type --delay <ms> <text>.
    bool type(const QString &text, int delayMs = 50);
    // The first visible window of the program (its pid on the window); 0 when none
    // appears in time.
    quint64 waitForWindow(int timeoutMs = 10000);
    // Activates the window (waiting until it is active), then presses keys.
    bool keyIn(quint64 window, const QString &keys);
    QString activeWindowName() const;
    quint64 activeWindow() const;
    pid_t activeWindowPid() const;
    // Super+Shift+V, then waits until a window of the program is active; false when
    // none is within the time.
    bool showHistory(int timeoutMs = 1000);
    // Escape, then waits until no window of the program is active.
    bool hideHistory(int timeoutMs = 1000);
    // Until a window of the program is active (ours) or none is (!ours).
    bool waitForActive(bool ours, int timeoutMs);
    // Whether the binary is still the capture runner (no windows, no hot key): tests of
    // windows skip then.
    bool isCaptureRunner();
    // Releases every key pressed through this object (never a bare Super tap).
    void releaseKeys();

    static qint64 monotonicNowNs();

private:
    void drain();
    bool xdotoolKeys(const QString &command, const QString &keys);
    void reapCopiers();

    XvfbSession &m_session;
    Options m_options;
    QTemporaryDir m_folder;
    pid_t m_pid = -1;
    int m_output = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    QStringList m_lines;
    QList<pid_t> m_copiers;
    QHash<pid_t, int> m_copierOutputs;
    QByteArray m_lastCopierSaid;
    QStringList m_pressed;
    int m_serial = 0;
};
