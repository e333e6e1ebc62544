/*
 * Keeps one program per user and display, using a QLockFile and a QLocalServer socket beside it.
 * The constructor only derives the two paths, and claim() makes the decision. Taking the lock
 * makes this start listen. A lock held by a live program makes it send showCommand and report
 * handedOver. Having no folder, or any other lock error, leaves it unguarded. sendShow retries
 * until answerTimeoutMs, and serve accepts one short command per connection.
 */
#include "platform/qt/singleinstanceguard.h"

#include "vocabulary/diagnostics.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

const QByteArray SingleInstanceGuard::showCommand = QByteArrayLiteral("show\n");

namespace {

// A folder of this user that nobody else can enter (and not a link to one).
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // lstat does not follow a link, so a link is not a directory here. Any group or other bit
    // (077) refuses the folder, and so does another owner.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &folder, const QString &display, QObject *parent)
    : QObject(parent)
{
    if (folder.isEmpty())
        return;
    // With display ":0" the files are "<folder>/quobble-_0.lock" and "<folder>/quobble-_0.sock".
    const QString stem = folder + QStringLiteral("/quobble-") + fileNamePart(display);
    m_lockPath = stem + QStringLiteral(".lock");
    m_socketPath = stem + QStringLiteral(".sock");
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

QString SingleInstanceGuard::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/quobble-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

QString SingleInstanceGuard::fileNamePart(const QString &display)
{
    // The name is cut to 64 characters first. Every character outside a-z, A-Z, 0-9, '.' and '-'
    // becomes '_', so a '/' cannot add a path level.
    QString part = display.left(64);
    for (QChar &c : part) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'.' || c == u'-';
        if (!plain)
            c = u'_';
    }
    return part.isEmpty() ? QStringLiteral("nodisplay") : part;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::claim()
{
    if (m_lockPath.isEmpty()) {
        diagnostics::line(QStringLiteral("no private runtime folder; more than one Quobble may run"));
        return Outcome::unguarded;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // No age makes a lock stale: only a holder that is gone.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 tries once and does not wait.
    if (m_lock->tryLock(0)) {
        listen();
        return Outcome::first;
    }
    // Only LockFailedError means another holder is alive. Errors such as permission leave no one
    // to ask.
    if (m_lock->error() != QLockFile::LockFailedError) {
        diagnostics::line(QStringLiteral("the instance lock cannot be taken; more than one Quobble may run"));
        m_lock.reset();
        return Outcome::unguarded;
    }
    m_lock.reset();
    if (!sendShow())
        diagnostics::line(QStringLiteral("another Quobble is running but does not answer"));
    return Outcome::handedOver;
}

// The running program may still be starting: it listens a moment after it locks.
bool SingleInstanceGuard::sendShow()
{
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // The wait is floored at 1 ms, so an expired deadline never passes 0 or -1 (no timeout) to
        // waitForConnected.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(showCommand);
            const bool sent = socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
            socket.disconnectFromServer();
            return sent;
        }
        // There is a 50 ms pause between tries, which gives about 40 tries within the 2000 ms
        // deadline.
        QThread::msleep(50);
    }
    return false;
}

void SingleInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A program that was killed leaves its socket behind; the lock says it is gone.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        diagnostics::line(QStringLiteral("a second start cannot reach this one: ") + m_server->errorString());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection on one signal.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

// One command per connection: a few bytes, within a second, then it hangs up.
void SingleInstanceGuard::serve(QLocalSocket *socket)
{
    const auto hangUp = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The timer is a child of the socket and dies with it. After readTimeoutMs the connection is
    // dropped whatever it has sent.
    QTimer::singleShot(readTimeoutMs, socket, hangUp);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received, hangUp] {
        // The read is capped at the room left, so received never exceeds maxCommandBytes (16).
        received->append(socket->read(maxCommandBytes - received->size()));
        if (!received->contains('\n') && received->size() < maxCommandBytes)
            return;
        // Only the exact 5 bytes "show\n" count. "show\nx" arriving in one read, or 16 bytes with
        // no newline, does nothing.
        const bool show = *received == showCommand;
        hangUp();
        if (show)
            emit showRequested();
    });
}
