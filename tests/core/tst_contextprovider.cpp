/*
 * Tests how ContextProvider opens its model store on first use, how DialogManager shows the
 * store's error alert, and how it builds the support mail link. Tests that need a separate process
 * run this same binary again as a child. main reads a mode and a store path from two environment
 * variables and runs runChild or runAlertChild instead of the test suite. The parent starts the
 * child through runChildProcess and checks its exit status, its exit code and its exact stdout
 * lines. When the tests run as root, children that must meet file modes drop to uid and gid 65534,
 * because root ignores permission bits.
 */
#include "core/contextprovider.h"
#include "core/dialogmanager.h"
#include "vocabulary/pasteboardtype.h"
#include "vocabulary/strings.h"
#include "platform/memory/memorymodelcontext.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "app/quitsignals.h"
#include "platform/qt/messageboxalertpresenter.h"
#include "platform/qt/sqlitemodelcontext.h"
#include "support/storefiles.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StoreFiles;

namespace {

// A child run of this binary: the mode and the store path come in the environment.
const char *const childModeVariable = "QUOBBLE_CONTEXTPROVIDER_CHILD";
const char *const childStoreVariable = "QUOBBLE_CONTEXTPROVIDER_STORE";
// The item the killed child inserts. After reopening, the parent looks it up by the content hash
// of these same bytes, which works because parent and child are one binary.
const QByteArray survivingText = "survives a kill";

// Flushes after every line because children end by SIGKILL or _exit, and neither flushes stdio
// buffers. Without the flush the parent could read nothing.
void printLine(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Shows the alert as a line the parent can count, then answers as the script says.
class PrintingAlertPresenter : public AlertPresenter
{
public:
    // Puts the title, the informative text and the buttons joined by " / " on one line, in the
    // same format that failedOpenAlertsAndExits rebuilds for its comparison. The answer is
    // whatever the unscripted m_script returns.
    int runModal(const AlertSpec &alert) override
    {
        printLine(QStringLiteral("alert: %1 | %2 | %3")
                      .arg(alert.messageText, alert.informativeText, alert.buttons.join(QStringLiteral(" / "))));
        return m_script.runModal(alert);
    }

private:
    ScriptedAlertPresenter m_script;
};

// The real alert, with signals handled as the program handles them: the line
// "alert up" comes from inside the alert's own event loop.
int runAlertChild(int argc, char **argv, const QString &storePath)
{
    // A QApplication rather than a QCoreApplication, because MessageBoxAlertPresenter shows a real
    // widget alert. main reaches this branch before it creates its own application object, since
    // only one may exist.
    QApplication app(argc, argv);
    // Set up before the alert opens, so a SIGTERM that arrives while the alert waits goes through
    // the program's own handling. sigtermDuringAlertEnds expects an orderly exit with
    // EXIT_FAILURE, not death by the signal.
    QuitSignals quitSignals(app);
    MessageBoxAlertPresenter presenter;
    MemoryWorkspace workspace;
    DialogManager dialogManager(presenter, workspace);
    ContextProvider provider(dialogManager, [storePath] { return SqliteModelContext::openContext(storePath); });
    // A zero-delay timer fires only once an event loop runs. The only loop running is the alert's
    // modal loop inside provider.context(), so "alert up" tells the parent the alert is on screen
    // before it sends SIGTERM.
    QTimer::singleShot(0, [] { printLine(QStringLiteral("alert up")); });
    provider.context();
    // Printed only if context() returns. The SIGTERM test asserts that this line never appears.
    printLine(QStringLiteral("opened"));
    return quitSignals.exec();
}

// Runs the child modes that need no GUI. It returns 3 when the insert fails and 4 for a mode it
// does not know.
int runChild(const QByteArray &mode, const QString &storePath)
{
    PrintingAlertPresenter presenter;
    MemoryWorkspace workspace;
    DialogManager dialogManager(presenter, workspace);
    ContextProvider provider(dialogManager, [storePath] { return SqliteModelContext::openContext(storePath); });

    if (mode == "insert-and-kill") {
        const auto item = std::make_shared<ClipboardItem>(ItemData{{PasteboardType::utf8PlainText, survivingText}},
                                                          std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
        // The first context() call opens the store lazily. The item carries a single UTF-8 plain
        // text representation.
        if (!provider.context().insert(item)) {
            printLine(QStringLiteral("insert failed"));
            return 3;
        }
        printLine(QStringLiteral("saved"));
        // SIGKILL cannot be caught, so no destructor, close or checkpoint runs. The parent then
        // checks that the committed insert survives on its own.
        std::raise(SIGKILL);
    }
    if (mode == "open") {
        // For a store that cannot be opened, the parent expects this call to show one alert and
        // end the process with EXIT_FAILURE, so "opened" is printed only after a successful open.
        provider.context();
        printLine(QStringLiteral("opened"));
        return 0;
    }
    return 4;
}

struct ChildRun
{
    // These defaults stand for a child that did not finish in time: CrashExit, exit code -1 and no
    // lines, so every later comparison fails.
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QStringList lines;
};

// Root may write any file: a child that must meet file modes runs as nobody then.
constexpr uid_t nobody = 65534;
bool privileged() { return ::geteuid() == 0; }

// Gives a path to the user a child runs as.
bool handOver(const QString &path)
{
    // Without root nothing changes owner, and the child runs as the current user, who already owns
    // the path. In that case the function returns true.
    return !privileged() || ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// self runs the child as the test's own user. user makes the child drop to nobody, but only when
// the test runs as root.
enum class As { self, user };

void prepareChild(QProcess &process, const QByteArray &mode, const QString &storePath, As as)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childModeVariable), QString::fromLatin1(mode));
    environment.insert(QString::fromLatin1(childStoreVariable), storePath);
    // Children end by a kill or a failure exit on purpose: no debugger, no core file.
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    // The child's stderr goes straight to the test's stderr, so only stdout lines are collected
    // and compared.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (as == As::user && privileged()) {
        // The modifier runs in the forked child before exec. Groups are cleared first, then the
        // gid, then the uid, because after setuid the process could no longer change its gid or
        // groups. Any failure exits with 5, so the child never goes on as root.
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(5);
        });
    }
}

ChildRun runChildProcess(const QByteArray &mode, const QString &storePath, As as = As::self)
{
    QProcess process;
    prepareChild(process, mode, storePath, as);
    // Starts this same executable with no arguments. main picks the child path from the
    // environment.
    process.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    // Waits up to 30 s. On timeout the child is killed and reaped, and the default ChildRun is
    // returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline, so "saved\n" gives exactly one
    // line.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

class TestContextProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensLazilyOnce();
    void injectedContextIsUsedAsGiven();
    void insertSurvivesSigkill();
    void failedOpenAlertsAndExits_data();
    void failedOpenAlertsAndExits();
    void sigtermDuringAlertEnds();
    void errorAlert_data();
    void errorAlert();
    void supportMailUrl_data();
    void supportMailUrl();

private:
    // init replaces this with a fresh directory for each test function, and replacing it deletes
    // the previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestContextProvider::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestContextProvider::opensLazilyOnce()
{
    ScriptedAlertPresenter presenter;
    MemoryWorkspace workspace;
    DialogManager dialogManager(presenter, workspace);
    // The store sits in a "nested" folder that does not exist yet, so the first open must create
    // that folder as well.
    const QString path = m_dir->filePath(QStringLiteral("nested/history.sqlite"));
    ContextProvider provider(dialogManager, [path] { return SqliteModelContext::openContext(path); });
    // Constructing the provider alone touches nothing on disk.
    QVERIFY(!QFile::exists(path));

    ModelContext &context = provider.context();
    QVERIFY(QFile::exists(path));
    // A second call returns the same object, so the opener ran only once.
    QCOMPARE(&provider.context(), &context);
    QVERIFY(dynamic_cast<SqliteModelContext *>(&context));
    QVERIFY(presenter.shownAlerts().isEmpty());
}

void TestContextProvider::injectedContextIsUsedAsGiven()
{
    auto memory = std::make_unique<MemoryModelContext>();
    ModelContext *given = memory.get();
    // The provider takes ownership of the injected context. The raw pointer taken before the move
    // proves that the same object comes back, not a wrapper or a newly opened store.
    ContextProvider provider(std::move(memory));
    QCOMPARE(&provider.context(), given);
}

void TestContextProvider::insertSurvivesSigkill()
{
    const QString path = m_dir->filePath(QStringLiteral("history.sqlite"));
    const ChildRun run = runChildProcess("insert-and-kill", path);
    // CrashExit because the child died by SIGKILL. The single "saved" line shows the insert had
    // returned before the kill.
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.lines, QStringList{QStringLiteral("saved")});
    // The commit is only in the write-ahead log: no checkpoint or close ran.
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

    // Opening the store in the parent must recover the commit from the write-ahead log.
    auto reopened = SqliteModelContext::open(path);
    QVERIFY2(reopened, qPrintable(reopened.error()));
    const QString hash = ClipboardItem::computeHashedData({{PasteboardType::utf8PlainText, survivingText}});
    const auto found = reopened.value()->fetchByHashedData(hash);
    QVERIFY(found);
    QVERIFY(found.value());
    QCOMPARE(found.value()->dataForType(PasteboardType::utf8PlainText), std::optional<QByteArray>(survivingText));
}

void TestContextProvider::failedOpenAlertsAndExits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorFragment");
    // Each row names how the store is spoiled and a fragment the child's error line must contain.
    QTest::newRow("junk file") << "junk" << "file is not a database";
    QTest::newRow("directory") << "directory" << "is not a file";
    // Loads nothing and would take new writes on top of the damage.
    QTest::newRow("damaged page") << "damaged" << "the history store is damaged";
    // Would start and lose every copy.
    QTest::newRow("read-only store in a writable folder") << "read-only store" << "is not writable: Permission denied";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "of the history store is not writable: Permission denied";
}

void TestContextProvider::failedOpenAlertsAndExits()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorFragment);

    const QString folder = m_dir->filePath(QStringLiteral("store"));
    const QString path = folder + QStringLiteral("/history.sqlite");
    QVERIFY(QDir().mkpath(folder));
    // Each kind prepares the spoiled store that the child, running as nobody under root, then
    // fails to open.
    if (kind == QLatin1String("junk")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("my own notes, not a database\n").repeated(100));
        file.close();
        // 0644 gives the file an ordinary mode, so only the read-only kinds change it.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("damaged")) {
        writeDamagedStore(path, false);
    } else {
        // The read-only kinds start from a valid store holding one entry, so their failure comes
        // from permissions alone.
        auto store = SqliteModelContext::open(path);
        QVERIFY2(store, qPrintable(store.error()));
        QVERIFY(store.value()->insert(textEntry("kept")));
    }
    // QTemporaryDir creates its directory with owner-only access. 0755 lets a child running as
    // nobody reach the store inside it.
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
    // Both the folder and the file go to nobody, so the permission checks the child meets are its
    // own and not bypassed by root.
    QVERIFY(handOver(folder));
    QVERIFY(handOver(path));
    if (kind == QLatin1String("read-only store"))
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    if (kind == QLatin1String("read-only folder"))
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    // Bytes, mode and the folder listing are taken before the child runs. Together they prove the
    // failed open wrote nothing, not even a file beside the store.
    const QByteArray before = fileBytes(path);
    const int modeBefore = fileMode(path);
    const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    // Right after the run the folder goes back to 0700, so the temporary directory can be removed
    // even in the read-only folder case. The result of that chmod is not checked.
    const ChildRun run = runChildProcess("open", path, As::user);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    // An orderly exit with a failure status, not an abort.
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, EXIT_FAILURE);
    // Rebuilds the line that PrintingAlertPresenter prints. " ERR-001" follows the informative
    // text, and the buttons are email support, then cancel.
    const QString alertLine = QStringLiteral("alert: %1 | %2 ERR-001 | %3 / %4")
                                  .arg(Strings::text("error_alert_title"), Strings::text("error_alert_message"),
                                       Strings::text("error_alert_email_support_button"), Strings::text("cancel_string"));
    // Exactly two lines, the alert and the error, so "opened" never appears.
    QVERIFY2(run.lines.size() == 2, qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(run.lines.first(), alertLine);
    QVERIFY2(run.lines.last().startsWith(QStringLiteral("Error initializing model context: ")), qPrintable(run.lines.last()));
    QVERIFY2(run.lines.last().contains(errorFragment), qPrintable(run.lines.last()));

    // Nothing written: same bytes, same mode, nothing beside it.
    QCOMPARE(QFileInfo(path).isFile(), kind != QLatin1String("directory"));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(fileMode(path), modeBefore);
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
    // Before the run, the folder held only the store itself.
    QCOMPARE(filesBefore, QStringList{QStringLiteral("history.sqlite")});

    // The line carries exactly the store's own error (which the file's mode does not
    // change for root).
    if (kind.startsWith(QLatin1String("read-only")))
        return;
    // Used only for the kinds whose failure does not depend on running as nobody. Opening in this
    // process must fail with the very error the child printed after its prefix.
    const auto inProcess = SqliteModelContext::open(path);
    QVERIFY(!inProcess);
    QCOMPARE(run.lines.last(), QStringLiteral("Error initializing model context: ") + inProcess.error());
}

// A logout or kill while the store's alert waits for an answer ends the program the
// alert's way (exit status 1), leaving the store as it was.
void TestContextProvider::sigtermDuringAlertEnds()
{
    // A damaged store makes context() show the alert, and the child then waits inside it.
    const QString path = m_dir->filePath(QStringLiteral("history.sqlite"));
    writeDamagedStore(path, false);
    const QByteArray before = fileBytes(path);

    QProcess child;
    prepareChild(child, "alert", path, As::self);
    // Merged channels, so the error line reaches the output even if it is written to stderr. It is
    // matched after a newline.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray output;
    // Polls until "alert up" arrives or the child has already ended. The check after it tells the
    // two cases apart.
    QVERIFY(QTest::qWaitFor([&] {
        output += child.readAllStandardOutput();
        return output.contains("alert up\n") || child.state() == QProcess::NotRunning;
    }, 60000));
    QVERIFY2(output.contains("alert up\n"), output.constData());

    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    const bool ended = child.waitForFinished(60000);
    // A child that ignored SIGTERM is killed here, so it does not outlive the test. The assertion
    // below still fails.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "still running after SIGTERM");
    output += child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), EXIT_FAILURE);
    QVERIFY2(output.contains("\nError initializing model context: the history store is damaged"), output.constData());
    // context() never returned, so the store was neither opened nor changed.
    QVERIFY(!output.contains("opened"));
    QCOMPARE(fileBytes(path), before);
}

void TestContextProvider::errorAlert_data()
{
    QTest::addColumn<int>("response");
    QTest::addColumn<bool>("mailOpened");
    // Responses are offsets from firstButtonResponse. Email support is the first button, and
    // firstButtonResponse + 1 is cancel.
    QTest::newRow("email support") << AlertPresenter::firstButtonResponse << true;
    QTest::newRow("cancel") << AlertPresenter::firstButtonResponse + 1 << false;
}

void TestContextProvider::errorAlert()
{
    QFETCH(int, response);
    QFETCH(bool, mailOpened);

    ScriptedAlertPresenter presenter;
    presenter.scriptResponse(response);
    MemoryWorkspace workspace;
    // The alert runs synchronously inside showErrorAlert, so a temporary DialogManager is enough.
    DialogManager(presenter, workspace).showErrorAlert();

    QCOMPARE(presenter.shownAlerts().size(), 1);
    const AlertSpec &alert = presenter.shownAlerts().first();
    QCOMPARE(alert.messageText, Strings::text("error_alert_title"));
    QCOMPARE(alert.informativeText, Strings::text("error_alert_message") + QStringLiteral(" ERR-001"));
    QCOMPARE(alert.buttons, (QStringList{Strings::text("error_alert_email_support_button"), Strings::text("cancel_string")}));

    QCOMPARE(workspace.openedUrls().size(), mailOpened ? 1 : 0);
    if (mailOpened) {
        const QUrl mail = workspace.openedUrls().first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // The recipient is only required to be present. The subject carries the same " ERR-001"
        // suffix as the alert text.
        QVERIFY(!mail.path().isEmpty());
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 Strings::text("error_alert_email_subject") + QStringLiteral(" ERR-001"));
    }
}

void TestContextProvider::supportMailUrl_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("encoded");
    // Each row gives a subject and the exact encoded URL expected. The suffix " ERR-001" is always
    // appended, and its space is encoded as %20.
    QTest::newRow("plain") << "Quobble error" << QByteArray("mailto:help@example.org?subject=Quobble%20error%20ERR-001");
    // Characters that would end or change the parameter are encoded too.
    QTest::newRow("query delimiters") << "a&b=c+d#e?f" << QByteArray("mailto:help@example.org?subject=a%26b%3Dc%2Bd%23e%3Ff%20ERR-001");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Fehler \xc3\xa4") << QByteArray("mailto:help@example.org?subject=Fehler%20%C3%A4%20ERR-001");
    // An empty subject still yields the suffix with its leading space, as "%20ERR-001".
    QTest::newRow("empty") << "" << QByteArray("mailto:help@example.org?subject=%20ERR-001");
}

void TestContextProvider::supportMailUrl()
{
    QFETCH(QString, subject);
    QFETCH(QByteArray, encoded);

    const QUrl url = DialogManager::supportMailUrl(QStringLiteral("help@example.org"), subject);
    QVERIFY(url.isValid());
    // Compares the encoded bytes exactly, then checks that decoding returns the subject plus its
    // suffix.
    QCOMPARE(url.toEncoded(), encoded);
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject + QStringLiteral(" ERR-001"));
}

int main(int argc, char **argv)
{
    // The alert mode is checked before any application object exists, because runAlertChild makes
    // its own QApplication.
    if (qgetenv(childModeVariable) == "alert")
        return runAlertChild(argc, argv, qEnvironmentVariable(childStoreVariable));
    QCoreApplication app(argc, argv);
    // The other child modes run under this QCoreApplication. With no mode set, the test suite
    // runs.
    if (qEnvironmentVariableIsSet(childModeVariable))
        return runChild(qgetenv(childModeVariable), qEnvironmentVariable(childStoreVariable));
    TestContextProvider test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contextprovider.moc"
