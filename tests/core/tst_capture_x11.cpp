#include "support/guiheartbeat.h"
#include "support/linecapture.h"
#include "support/x11captureengine.h"
#include "support/xdgapplicationfixtures.h"
#include "support/xvfbsession.h"

#include "core/clipboardmanager.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "vocabulary/pasteboardtype.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

using Targets = QList<std::pair<QString, QByteArray>>;

namespace {

// The longest the event loop may go without turning while another program is read.
// The goal is 50 ms (bench_capture reports it). On a busy machine our own work on a
// copy of 5000 targets has taken 270 ms, while a wait on another program stalls
// for 1 s (the reader's deadline) or more.
constexpr qint64 maxGuiStallMs = 400;

QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(4, 4, 12, 12, Qt::magenta);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The engine, listening, with spies on what it publishes.
struct Engine : X11CaptureEngine
{
    explicit Engine(const QString &folder)
        : X11CaptureEngine(folder)
        , published(&manager, &ClipboardManager::newItem)
        , replaced(&manager, &ClipboardManager::duplicateItem)
        , copied(&notifications, &Notifications::itemCopied)
    {
        // Delivered after the subscriber handed the entry to the store: every fetch sees it.
        QObject::connect(&manager, &ClipboardManager::newItem, &subscriber, [this] { ++storedCount; },
                         Qt::QueuedConnection);
        manager.startListening();
    }

    QSignalSpy published;
    QSignalSpy replaced;
    QSignalSpy copied;
    int storedCount = 0;
};

ClipboardItemPtr itemAt(const QSignalSpy &spy, qsizetype index)
{
    return spy.at(index).at(0).value<ClipboardItemPtr>();
}

} // namespace

class TestCaptureX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fixtures = std::make_unique<XdgApplicationFixtures>();
        QVERIFY(m_fixtures->ok());
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void cleanup()
    {
        m_engine.reset();
        for (const pid_t pid : std::as_const(m_helpers))
            XvfbSession::current().stop(pid);
        m_helpers.clear();
        QTest::qWait(300); // let the owners' exits arrive before the next engine exists
        m_folder.reset();
    }

    // Another program's copy becomes one stored entry with exactly its type and bytes.
    void capturesCopies_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");

        QTest::newRow("plain text") << QString() << QByteArray("Grüße aus dem Test") << PasteboardType::string;
        QTest::newRow("html") << "text/html" << QByteArray("<ul><li>one</li></ul>") << PasteboardType::html;
        QTest::newRow("png") << "image/png" << pngBytes() << PasteboardType::png;
        QTest::newRow("file list") << "text/uri-list" << QByteArray("file:///tmp/one%20two.txt\r\nfile:///etc/hosts\r\n")
                                   << PasteboardType::fileURL;
    }

    void capturesCopies()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);

        Engine &engine = start();
        copy(target, bytes);
        QVERIFY(engine.published.wait(10000));
        QCOMPARE(engine.published.size(), 1);
        const ClipboardItemPtr item = itemAt(engine.published, 0);
        QCOMPARE(item->data(), (ItemData{{type, bytes}}));

        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), 1, 5000);
        QCOMPARE(engine.stored().constFirst()->data(), item->data());
        QCOMPARE(engine.replaced.size(), 0);
        QCOMPARE(engine.copied.size(), 1);
    }

    // Text marked by a password manager: kept out while ignoreSensitiveData is on.
    void passwordManagerCopy_data()
    {
        QTest::addColumn<bool>("ignoreSensitiveData");
        QTest::newRow("default settings") << true;
        QTest::newRow("ignoreSensitiveData off") << false;
    }

    void passwordManagerCopy()
    {
        QFETCH(bool, ignoreSensitiveData);
        Engine &engine = start();
        QCOMPARE(engine.settings.get(SettingsKeys::ignoreSensitiveData), true);
        engine.settings.set(SettingsKeys::ignoreSensitiveData, ignoreSensitiveData);

        const pid_t owner = XvfbSession::current().startClipboardOwner(
            {{QStringLiteral("text/plain"), "correct horse"}, {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
        QVERIFY(owner > 0);
        m_helpers.append(owner);
        QTRY_VERIFY_WITH_TIMEOUT(engine.pasteboard.types().contains(PasteboardType::concealed), 10000);
        QTest::qWait(3 * ClipboardManager::pollIntervalMs); // polled before the next copy replaces it
        QCOMPARE(engine.published.size(), ignoreSensitiveData ? 0 : 1);

        // A plain copy afterwards: once it is in, nothing else came of the secret.
        copy(QString(), "afterwards");
        QTRY_VERIFY_WITH_TIMEOUT(!engine.published.isEmpty() && itemAt(engine.published, engine.published.size() - 1)
                                          ->dataForType(PasteboardType::string) == QByteArray("afterwards"),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), ignoreSensitiveData ? 1 : 2, 5000);
        if (!ignoreSensitiveData) {
            const ClipboardItemPtr secret = itemAt(engine.published, 0);
            QCOMPARE(secret->dataForType(PasteboardType::string), std::optional<QByteArray>("correct horse"));
            QCOMPARE(secret->dataForType(PasteboardType::concealed), std::optional<QByteArray>(QByteArray()));
            QCOMPARE(secret->dataForType(QStringLiteral("x-kde-passwordManagerHint")), std::optional<QByteArray>("secret"));
        }
    }

    // The active window's desktop entry is the entry's source application.
    void sourceApplication()
    {
        Engine &engine = start();
        const pid_t window = showWindow(QStringLiteral("QuobbleFixtureEditor"));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(engine), qint64(window), 10000);

        copy(QString(), "from the editor");
        QVERIFY(engine.published.wait(10000));
        const ClipboardItemPtr item = itemAt(engine.published, 0);
        QCOMPARE(item->sourceAppBundleIdentifier(), std::optional<QString>(QStringLiteral("org.quobble.FixtureEditor")));
        QCOMPARE(item->sourceAppBundleURL(),
                 std::optional<QUrl>(QUrl::fromLocalFile(m_fixtures->entryPath(QStringLiteral("org.quobble.FixtureEditor")))));
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), 1, 5000);
        QCOMPARE(engine.stored().constFirst()->sourceAppBundleIdentifier(), item->sourceAppBundleIdentifier());
    }

    // The default ignored application is the password manager's entry (here the
    // seahorse-shaped fixture, found through this binary's name in its Exec).
    void defaultIgnoredApplication()
    {
        Engine &engine = start();
        LineCapture lines;
        const pid_t window = showWindow(QStringLiteral("UnknownClass"), QStringLiteral("unknown-instance"));
        QTRY_COMPARE_WITH_TIMEOUT(activePid(engine), qint64(window), 10000);

        copy(QString(), "a password");
        QTRY_VERIFY_WITH_TIMEOUT(lines.lines().contains(QStringLiteral(
                                     "ignoring clip from ignored app org.gnome.seahorse.Application")),
                                 10000);
        XvfbSession::current().stop(window);
        m_helpers.removeOne(window);
        QTRY_COMPARE_WITH_TIMEOUT(activePid(engine), qint64(0), 10000);

        copy(QString(), "not a password");
        QVERIFY(engine.published.wait(10000));
        QCOMPARE(engine.published.size(), 1);
        QCOMPARE(itemAt(engine.published, 0)->dataForType(PasteboardType::string),
                 std::optional<QByteArray>("not a password"));
    }

    // The same text copied twice (two owners, two changes) leaves one entry.
    void sameTextTwice()
    {
        Engine &engine = start();
        copy(QString(), "twice");
        QVERIFY(engine.published.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), 1, 5000);
        const ClipboardItemPtr first = itemAt(engine.published, 0);

        copy(QString(), "twice");
        QTRY_COMPARE_WITH_TIMEOUT(engine.published.size(), 2, 10000);
        QCOMPARE(engine.replaced.size(), 1);
        QCOMPARE(itemAt(engine.replaced, 0)->id(), first->id());
        const ClipboardItemPtr second = itemAt(engine.published, 1);
        QVERIFY(second->id() != first->id());
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().constFirst()->id(), second->id(), 5000);
        QCOMPARE(engine.copied.size(), 2);
    }

    // What is on the clipboard when capture starts is not recorded; the next copy is.
    void contentBeforeStart()
    {
        copy(QString(), "was there before");
        QTRY_COMPARE_WITH_TIMEOUT(XvfbSession::run({QStringLiteral("xclip"), QStringLiteral("-o"),
                                                    QStringLiteral("-selection"), QStringLiteral("clipboard")})
                                      .standardOutput,
                                  QByteArray("was there before"), 10000);
        Engine &engine = start();
        QTest::qWait(500); // a few polls
        QCOMPARE(engine.published.size(), 0);

        copy(QString(), "copied after start");
        QVERIFY(engine.published.wait(10000));
        QCOMPARE(engine.published.size(), 1);
        QCOMPARE(itemAt(engine.published, 0)->dataForType(PasteboardType::string),
                 std::optional<QByteArray>("copied after start"));
        QTRY_COMPARE_WITH_TIMEOUT(engine.stored().size(), 1, 5000);
    }

    // An owner that stops right after taking the clipboard: the event loop keeps
    // turning, the next copy is stored promptly, and the stopped owner's content
    // never appears, also once it runs again and answers.
    void stoppedOwner()
    {
        Engine &engine = start();
        RawClipboardOwner::Options options;
        options.stopAfterTaking = true;
        const pid_t owner = startRawOwner({{QStringLiteral("UTF8_STRING"), "held by a stopped owner"}}, options);
        QVERIFY(owner > 0);
        QTRY_VERIFY_WITH_TIMEOUT(XvfbSession::current().isStopped(owner), 10000);

        GuiHeartbeat heartbeat;
        QElapsedTimer sinceWrite;
        QObject writes;
        connect(QGuiApplication::clipboard(), &QClipboard::changed, &writes, [&sinceWrite](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !sinceWrite.isValid())
                sinceWrite.start();
        });
        copy(QString(), "the next copy");
        QVERIFY(heartbeat.runUntil([&] { return engine.storedCount == 1; }, 10000));
        const qint64 storedAfterMs = sinceWrite.elapsed();
        const qint64 longestGapMs = heartbeat.longestOwnGapMs();
        QVERIFY2(storedAfterMs <= 500, qPrintable(QString::number(storedAfterMs)));
        QVERIFY2(longestGapMs <= maxGuiStallMs,
                 qPrintable(QStringLiteral("%1 ms (%2 ms on the wall clock)")
                                .arg(longestGapMs).arg(heartbeat.longestGapMs())));
        QCOMPARE(storedTexts(engine), QStringList{QStringLiteral("the next copy")});

        // Running again, it answers the request it was sent, then leaves.
        ::kill(owner, SIGCONT);
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::current().isRunning(owner), 10000);
        QTest::qWait(3 * ClipboardManager::pollIntervalMs);
        QCOMPARE(engine.published.size(), 1);
        QCOMPARE(storedTexts(engine), QStringList{QStringLiteral("the next copy")});
    }

    // An owner that dies in the middle of an INCR transfer leaves nothing behind,
    // not a part of its copy; the next copy is captured.
    void ownerDiesMidTransfer()
    {
        Engine &engine = start();
        LineCapture lines;
        RawClipboardOwner::Options options;
        options.chunkBytes = 64 * 1024;
        options.exitAfterChunks = 2;
        const pid_t owner = startRawOwner({{QStringLiteral("UTF8_STRING"), QByteArray(1024 * 1024, 'k')}}, options);
        QVERIFY(owner > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!XvfbSession::current().isRunning(owner), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            lines.lines().contains(QStringLiteral("clipboard owner stopped answering; reading the newer copy instead")),
            5000);

        copy(QString(), "after the crash");
        QVERIFY(engine.published.wait(10000));
        QCOMPARE(engine.published.size(), 1);
        QCOMPARE(itemAt(engine.published, 0)->dataForType(PasteboardType::string),
                 std::optional<QByteArray>("after the crash"));
        QTRY_COMPARE_WITH_TIMEOUT(storedTexts(engine), QStringList{QStringLiteral("after the crash")}, 5000);
    }

    // A copy offering 5000 marker targets is read, every marker with its bytes,
    // without holding up the event loop.
    void fiveThousandTargets()
    {
        Engine &engine = start();
        Targets targets{{QStringLiteral("UTF8_STRING"), "five thousand markers"}};
        for (int i = 0; i < 5000; ++i)
            targets.append({QStringLiteral("x-quobble-marker-%1").arg(i), QByteArray::number(i)});
        // The raw owner answers at once; a Qt owner interns every format's atom, one
        // round trip each, before it answers TARGETS, which can take longer than the deadline.
        QVERIFY(startRawOwner(targets, {}) > 0);

        GuiHeartbeat heartbeat;
        QVERIFY(heartbeat.runUntil([&] { return engine.storedCount == 1; }, 60000));
        const qint64 longestGapMs = heartbeat.longestOwnGapMs();
        QVERIFY2(longestGapMs <= maxGuiStallMs,
                 qPrintable(QStringLiteral("%1 ms (%2 ms on the wall clock)")
                                .arg(longestGapMs).arg(heartbeat.longestGapMs())));
        const ClipboardItemPtr item = itemAt(engine.published, 0);
        QCOMPARE(item->data().size(), 5001);
        QCOMPARE(item->dataForType(QStringLiteral("x-quobble-marker-4321")), std::optional<QByteArray>("4321"));
        QCOMPARE(engine.stored().size(), 1);
    }

    // A copy the ignore rules drop is never read: the owner serves the target list
    // (and the password hint, whose value decides) and nothing else.
    void ignoredCopiesAreNotRead_data()
    {
        QTest::addColumn<Targets>("targets");
        QTest::addColumn<bool>("ignoreSensitiveData");
        QTest::addColumn<bool>("ignoreImages");
        QTest::addColumn<bool>("incognito");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<bool>("recorded");

        const QString text = QStringLiteral("UTF8_STRING");
        const QString hint = QStringLiteral("x-kde-passwordManagerHint");
        QTest::newRow("plain text") << Targets{{text, "plain"}} << true << false << false
                                    << QStringList{"TARGETS", text} << true;
        QTest::newRow("password hint, sensitive data ignored")
            << Targets{{text, "hunter2"}, {hint, "secret"}} << true << false << false << QStringList{"TARGETS", hint}
            << false;
        QTest::newRow("password hint, sensitive data kept")
            << Targets{{text, "hunter2"}, {hint, "secret"}} << false << false << false
            << QStringList{"TARGETS", hint, text} << true;
        QTest::newRow("concealed marker")
            << Targets{{text, "hunter2"}, {PasteboardType::concealed, QByteArray()}} << true << false << false
            << QStringList{"TARGETS"} << false;
        QTest::newRow("transient marker")
            << Targets{{text, "passing by"}, {PasteboardType::transient, QByteArray()}} << false << false << false
            << QStringList{"TARGETS"} << false;
        QTest::newRow("image, images ignored") << Targets{{QStringLiteral("image/png"), pngBytes()}} << true << true
                                               << false << QStringList{"TARGETS"} << false;
        QTest::newRow("incognito") << Targets{{text, "unseen"}} << true << false << true << QStringList{"TARGETS"}
                                   << false;
    }

    void ignoredCopiesAreNotRead()
    {
        QFETCH(Targets, targets);
        QFETCH(bool, ignoreSensitiveData);
        QFETCH(bool, ignoreImages);
        QFETCH(bool, incognito);
        QFETCH(QStringList, served);
        QFETCH(bool, recorded);

        Engine &engine = start();
        engine.settings.set(SettingsKeys::ignoreSensitiveData, ignoreSensitiveData);
        engine.settings.set(SettingsKeys::ignoreImages, ignoreImages);
        engine.settings.set(SettingsKeys::isIncognitoMode, incognito);
        RawClipboardOwner::Options options;
        options.servedLog = m_folder->filePath(QStringLiteral("served"));
        const qint64 before = engine.pasteboard.changeCount();
        QVERIFY(startRawOwner(targets, options) > 0);
        waitUntilExamined(engine, before);
        QCOMPARE(RawClipboardOwner::servedTargets(options.servedLog), served);
        QCOMPARE(engine.published.size(), recorded ? 1 : 0);
    }

    // Invalid UTF-8 under the plain-text target is unreadable text: the copy is
    // skipped, not stored with replacement characters.
    void invalidTextIsSkipped()
    {
        Engine &engine = start();
        const qint64 before = engine.pasteboard.changeCount();
        copy(QString(), QByteArray("ab\xff\xfe\xc3(cd"));
        waitUntilExamined(engine, before);
        QCOMPARE(engine.published.size(), 0);

        copy(QString(), "valid");
        QVERIFY(engine.published.wait(10000));
        QCOMPARE(engine.published.size(), 1);
        QCOMPARE(itemAt(engine.published, 0)->dataForType(PasteboardType::string), std::optional<QByteArray>("valid"));
    }

private:
    Engine &start()
    {
        m_engine = std::make_unique<Engine>(m_folder->path());
        return *m_engine;
    }

    void copy(const QString &target, const QByteArray &bytes)
    {
        static int serial = 0;
        const QString path = m_folder->filePath(QStringLiteral("copy-%1").arg(++serial));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QStringList argv{QStringLiteral("xclip"), QStringLiteral("-quiet"), QStringLiteral("-selection"),
                         QStringLiteral("clipboard")};
        if (!target.isEmpty())
            argv << QStringLiteral("-t") << target;
        argv << QStringLiteral("-i") << path;
        const pid_t pid = XvfbSession::current().start(argv);
        QVERIFY(pid > 0);
        m_helpers.append(pid);
    }

    pid_t showWindow(const QString &applicationName, const QString &instance = QString())
    {
        const pid_t pid = XvfbSession::current().startWindow(applicationName, instance);
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    pid_t startRawOwner(const Targets &targets, const RawClipboardOwner::Options &options)
    {
        const pid_t pid = XvfbSession::current().startRawClipboardOwner(targets, options);
        if (pid > 0)
            m_helpers.append(pid);
        return pid;
    }

    // The change after `before` has arrived and the poll has looked at it (and gone to sleep).
    static void waitUntilExamined(Engine &engine, qint64 before)
    {
        const QTimer *poll = engine.manager.findChild<QTimer *>(QStringLiteral("listenTimer"));
        QVERIFY(poll);
        QTRY_VERIFY_WITH_TIMEOUT(engine.pasteboard.changeCount() > before && !poll->isActive(), 10000);
    }

    static QStringList storedTexts(Engine &engine)
    {
        QStringList texts;
        for (const ClipboardItemPtr &item : engine.stored())
            texts << QString::fromUtf8(item->dataForType(PasteboardType::string).value_or(QByteArray()));
        return texts;
    }

    static qint64 activePid(Engine &engine)
    {
        const auto window = engine.workspace.activeWindow();
        return window ? window->pid : 0;
    }

    std::unique_ptr<XdgApplicationFixtures> m_fixtures;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Engine> m_engine;
    QList<pid_t> m_helpers;
};

QUOBBLE_X11_TEST_MAIN(TestCaptureX11)
#include "tst_capture_x11.moc"
