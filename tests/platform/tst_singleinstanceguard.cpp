/*
 * Tests SingleInstanceGuard, which claims one running program per display through a lock and a
 * local socket in a folder. Claims that follow a living "first" get handed over: the guard that is
 * first emits showRequested, and the later start ends. Later starts run as real processes: main
 * reruns this test binary in helper mode, and Instance collects what that process prints. Other
 * tests cover the socket's command handling, the permissions of the folder and the socket, the
 * choice of the default folder under XDG_RUNTIME_DIR, and how a display name becomes part of a
 * file name.
 */
#include "platform/qt/singleinstanceguard.h"
#include "support/linecapture.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// main takes helper mode only with exactly three arguments and this flag first.
const char *const helperFlag = "--instance";

// Helper mode: a program start with the guard; prints its outcome, and "show"
// for every request while it runs as the first.
int runInstance(const QString &folder, const QString &display)
{
    SingleInstanceGuard guard(folder, display);
    const SingleInstanceGuard::Outcome outcome = guard.claim();
    QTextStream out(stdout);
    switch (outcome) {
    case SingleInstanceGuard::Outcome::first: out << "first" << Qt::endl; break;
    // handedOver and unguarded print their outcome and return at once, so only a "first" helper
    // enters the event loop and prints "show" lines.
    case SingleInstanceGuard::Outcome::handedOver: out << "handedOver" << Qt::endl; return 0;
    case SingleInstanceGuard::Outcome::unguarded: out << "unguarded" << Qt::endl; return 0;
    }
    QObject::connect(&guard, &SingleInstanceGuard::showRequested, [&out] { out << "show" << Qt::endl; });
    return QCoreApplication::exec();
}

// A program start in a process of its own.
struct Instance
{
    Instance(const QString &folder, const QString &display)
    {
        // Reruns this same test binary, which main sends to runInstance.
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QLatin1String(helperFlag), folder, display});
        process.start();
    }
    ~Instance()
    {
        // A helper that became "first" never ends by itself, so it is killed here rather than left
        // running after the test.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // The lines it printed so far.
    QStringList lines()
    {
        // readAllStandardOutput drains what it returns, so the output is kept here; otherwise
        // repeated calls from QTRY would lose the earlier lines.
        output += process.readAllStandardOutput();
        return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    }
    QProcess process;
    QByteArray output;
};

QString modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    // Only the permission bits, in octal: a directory mode of 040700 masked with 0777 gives 0700,
    // printed as "700".
    return QString::number(info.st_mode & 0777, 8);
}

} // namespace

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // All tests share this display and folder; each guard is destroyed at the end of its test, so
    // the next test can claim again.
    const QString m_display = QStringLiteral(":42");

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void aSecondStartShowsTheFirstAndEnds()
    {
        SingleInstanceGuard first(m_folder.path(), m_display);
        QSignalSpy shows(&first, &SingleInstanceGuard::showRequested);
        QCOMPARE(first.claim(), SingleInstanceGuard::Outcome::first);
        // After a claim, the guard's folder must be closed to group and others.
        QCOMPARE(modeOf(m_folder.path()), QStringLiteral("700"));

        Instance second(m_folder.path(), m_display);
        // The second start must end on its own after handing over, within ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(second.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(second.lines(), QStringList{QStringLiteral("handedOver")});
        QTRY_COMPARE(shows.size(), 1);
    }

    // A test on its own X server must not reach the developer's program.
    void anotherDisplayIsAnotherProgram()
    {
        SingleInstanceGuard first(m_folder.path(), m_display);
        QCOMPARE(first.claim(), SingleInstanceGuard::Outcome::first);
        Instance other(m_folder.path(), QStringLiteral(":43"));
        QTRY_COMPARE_WITH_TIMEOUT(other.lines(), QStringList{QStringLiteral("first")}, 10000);
        // Still running means it became "first" for display ":43" and stayed in its event loop.
        QCOMPARE(other.process.state(), QProcess::Running);
    }

    // A killed program leaves its lock and socket behind; the next start runs.
    void aKilledProgramsLockIsTakenOver()
    {
        {
            Instance killed(m_folder.path(), m_display);
            QTRY_COMPARE_WITH_TIMEOUT(killed.lines(), QStringList{QStringLiteral("first")}, 10000);
            killed.process.kill(); // SIGKILL: nothing is cleaned up
            QVERIFY(killed.process.waitForFinished(5000));
        }
        SingleInstanceGuard guard(m_folder.path(), m_display);
        // SIGKILL left both files in place; the claim below must still succeed.
        QVERIFY(QFile::exists(guard.lockPath()));
        QVERIFY(QFile::exists(guard.socketPath()));
        QSignalSpy shows(&guard, &SingleInstanceGuard::showRequested);
        QCOMPARE(guard.claim(), SingleInstanceGuard::Outcome::first);

        Instance next(m_folder.path(), m_display);
        QTRY_COMPARE_WITH_TIMEOUT(next.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(next.process.exitCode(), 0);
        QTRY_COMPARE(shows.size(), 1);
    }

    // The socket hears one fixed command; anything else is dropped, and no
    // client holds it open or feeds it without end.
    void onlyTheShowCommandCounts_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("shows");
        QTest::newRow("show") << QByteArray("show\n") << true;
        QTest::newRow("other command") << QByteArray("quit\n") << false;
        QTest::newRow("longer") << QByteArray("shows\n") << false;
        QTest::newRow("no line end") << QByteArray("show") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        // One MiB without a line end must neither count as a command nor keep the connection open.
        QTest::newRow("a flood") << QByteArray(1 << 20, 's') << false;
    }

    void onlyTheShowCommandCounts()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, shows);
        SingleInstanceGuard guard(m_folder.path(), m_display);
        QSignalSpy requests(&guard, &SingleInstanceGuard::showRequested);
        QCOMPARE(guard.claim(), SingleInstanceGuard::Outcome::first);

        QLocalSocket client;
        client.connectToServer(guard.socketPath());
        QVERIFY(client.waitForConnected(5000));
        client.write(sent);
        // The guard hangs up: at once after a line, or when the wait is over.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState,
                                  SingleInstanceGuard::readTimeoutMs + 5000);
        // Processes events briefly, so that a showRequested queued behind the hang-up is counted.
        QTest::qWait(20);
        QCOMPARE(requests.size(), shows ? 1 : 0);
    }

    void theSocketIsTheUsersAlone()
    {
        SingleInstanceGuard guard(m_folder.path(), m_display);
        QCOMPARE(guard.claim(), SingleInstanceGuard::Outcome::first);
        // The last two octal digits "00" mean group and others have no access to the socket.
        QCOMPARE(modeOf(guard.socketPath()).right(2), QStringLiteral("00"));
    }

    void folderIsPrivate()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            if (saved.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", saved);
        });
        QTemporaryDir runtime;
        // With mode 700 the runtime folder qualifies and is returned as it stands.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(SingleInstanceGuard::defaultFolder(), runtime.path());

        // Others may enter it: not used.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadOther | QFile::ExeOther);
        // Once others may read and enter the runtime folder, another folder is used, and it is
        // created with mode 700.
        const QString fallback = SingleInstanceGuard::defaultFolder();
        QVERIFY(fallback != runtime.path());
        QCOMPARE(modeOf(fallback), QStringLiteral("700"));

        qunsetenv("XDG_RUNTIME_DIR");
        // Without the variable, the same fallback folder is chosen.
        QCOMPARE(SingleInstanceGuard::defaultFolder(), fallback);
    }

    void displayAsFileName_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("part");
        QTest::newRow("local") << ":0" << "_0";
        QTest::newRow("screen") << ":1.0" << "_1.0";
        QTest::newRow("remote") << "localhost:10.0" << "localhost_10.0";
        // Each '/' and ':' becomes '_' while dots stay, so "/tmp/../x:0" becomes "_tmp_.._x_0".
        QTest::newRow("slashes") << "/tmp/../x:0" << "_tmp_.._x_0";
        // An empty display name yields "nodisplay".
        QTest::newRow("none") << "" << "nodisplay";
    }

    void displayAsFileName()
    {
        QFETCH(QString, display);
        QFETCH(QString, part);
        QCOMPARE(SingleInstanceGuard::fileNamePart(display), part);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], helperFlag) == 0)
        return runInstance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSingleInstanceGuard tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_singleinstanceguard.moc"
