#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running program per user and display. The first start holds a lock file
// and listens on a local socket beside it; a later start finds the lock taken,
// sends the one command there is ("show": bring up the history) and is done.
// A lock left by a killed program is taken over at once, its socket replaced.
//
// Both files live in a folder only the user can enter, and the socket reads at
// most a few bytes per connection, for a short while, before it hangs up.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        first,      // this is the running program now
        handedOver, // another one runs; it was asked to show its history
        unguarded,  // no lock could be taken or asked: run without the guard
    };

    static const QByteArray showCommand;
    static constexpr qsizetype maxCommandBytes = 16;
    static constexpr int readTimeoutMs = 1000;
    static constexpr int answerTimeoutMs = 2000;

    // The lock and the socket are "quobble-<display>.lock" and ".sock" in folder.
    SingleInstanceGuard(const QString &folder, const QString &display, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    Outcome claim();

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // $XDG_RUNTIME_DIR when it is the user's private folder; else a private
    // folder of the program's own in the temporary folder. Empty when neither
    // is safe to use.
    static QString defaultFolder();
    // The display name as part of a file name: ":0.0" becomes "_0.0".
    static QString fileNamePart(const QString &display);

signals:
    void showRequested();

private:
    bool sendShow();
    void listen();
    void serve(QLocalSocket *socket);

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
