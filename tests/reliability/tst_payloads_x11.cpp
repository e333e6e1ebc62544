// Clipboard contents other programs get wrong, offered to the running program one
// after the other: it stays up, keeps what it stored before, and each comes out as
// pinned below, with the diagnostic lines it writes. A sentinel copy after each row
// tells when the program has moved on.

#include "support/appsession.h"
#include "support/rawclipboardowner.h"
#include "support/xvfbsession.h"

#include "vocabulary/pasteboardtype.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}

// A valid PNG of a few KB whose header claims 100000 x 100000 pixels.
QByteArray decompressionBomb()
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(100000), header.data());
    qToBigEndian(quint32(100000), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    const QByteArray rows = qCompress(QByteArray(4 * 1024 * 1024, '\0'), 9).mid(4); // zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", rows) + chunk("IEND", {});
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray largeText(qsizetype size, const QByteArray &line)
{
    QByteArray text;
    text.reserve(size + 100);
    for (int i = 0; text.size() < size; ++i)
        text += line + QByteArray::number(i) + '\n';
    text.truncate(size);
    return text;
}

bool holds(const AppSession::Entry &entry, const QByteArray &bytes)
{
    return std::any_of(entry.data.cbegin(), entry.data.cend(),
                       [&bytes](const Representation &r) { return r.bytes && *r.bytes == bytes; });
}

// VmHWM (peak) or VmRSS (now) of a process, in KiB.
qint64 statusKiB(pid_t pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

qint64 residentKiB(pid_t pid)
{
    return statusKiB(pid, "VmRSS");
}

// The reader's give-up lines, as the program writes them.
const QString ownerStalled = QStringLiteral("clipboard owner stopped answering; reading the newer copy instead");
const QString ownerSilent = QStringLiteral("clipboard owner did not answer within 1000 ms; copy skipped");

// The lines a row made the program write, without the QA stamps ("stored n=2 t=...")
// and the trace of entries going into the history (one per stored copy).
QStringList diagnosticLines(const QStringList &lines)
{
    static const QRegularExpression stamp(QStringLiteral("^\\w+( n=\\d+)? t=\\d+$"));
    static const QRegularExpression trace(
        QStringLiteral("^(ClipboardNewItemReceiver|ClipboardDuplicateItemReceiver|DebouncedSearchTerm): "));
    QStringList out;
    for (const QString &line : lines) {
        if (!stamp.match(line).hasMatch() && !trace.match(line).hasMatch())
            out << line;
    }
    return out;
}

// The marker targets of the "5000 targets" rows: MIME-like names, so none is read.
QList<std::pair<QString, QByteArray>> markedOffer(const QString &target, const QByteArray &bytes)
{
    QList<std::pair<QString, QByteArray>> targets{{target, bytes}};
    for (int i = 0; i < 5000; ++i)
        targets.append({QStringLiteral("application/x-marker-%1").arg(i), QByteArray()});
    return targets;
}

} // namespace

class TestPayloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<AppSession>(XvfbSession::current());
        QVERIFY2(m_app->start(), qPrintable(m_app->describe()));
        expectStored("an entry from before the payloads", QStringLiteral("UTF8_STRING"));
    }

    void cleanupTestCase()
    {
        if (m_app)
            QCOMPARE(m_app->stop(), std::optional<int>(0));
        m_app.reset();
    }

    // After a failed row a hot key that waited in the queue may still open the window:
    // put it away, so the next row starts as the others do.
    void cleanup()
    {
        if (!m_app || !QTest::currentTestFailed())
            return;
        m_app->releaseKeys();
        if (QTest::qWaitFor([this] { return m_app->activeWindowPid() == m_app->pid(); }, 3000))
            m_app->hideHistory(3000);
    }

    void payload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("outcome"); // stored, skipped, or either
        // Requests the owner must have served before the next copy: a skip is proven
        // only once the program has looked at the offer. xclip counts the transfers of
        // its content, the Qt owner every request (TARGETS too), the raw owner every
        // request it has answered.
        QTest::addColumn<int>("reads");
        // What the program writes about the row when it skips it (a stored row writes
        // nothing). Unreadable or blank text is skipped without a word.
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("100 MB text") << "xclip" << largeText(100 * 1024 * 1024, "A line of a very long text, numbered: ")
                                     << "UTF8_STRING" << "stored" << 0 << QStringList();
        // The owner's end is a change of its own: the reader stops waiting at once.
        QTest::newRow("owner killed mid-transfer")
            << "xclip killed" << largeText(100 * 1024 * 1024, "A line of a text cut short, numbered: ") << "UTF8_STRING"
            << "skipped" << 0 << QStringList{ownerStalled};
        QTest::newRow("empty target list") << "owner" << QByteArray() << QString() << "skipped" << 1 << QStringList();
        QTest::newRow("zero-byte text") << "xclip" << QByteArray() << "UTF8_STRING" << "skipped" << 1 << QStringList();
        QTest::newRow("invalid UTF-8") << "xclip" << QByteArray("ab\xff\xfe\xc3(cd") << "UTF8_STRING" << "skipped" << 1
                                       << QStringList();
        QTest::newRow("garbage PNG") << "xclip" << randomBytes(2 * 1024 * 1024) << "image/png" << "stored" << 0
                                     << QStringList();
        QTest::newRow("decompression bomb") << "xclip" << decompressionBomb() << "image/png" << "stored" << 0
                                            << QStringList();
        // The reader takes the list in one request and names its atoms together; the
        // time is the owner's. A Qt owner interns every name again for each TARGETS
        // answer (a few hundred ms here): stored when it answers within the reader's
        // deadline, else skipped with one line. The row waits for that verdict before
        // the sentinel, which would otherwise win over the slow answer.
        QTest::newRow("5000 targets") << "owner" << QByteArray("text beside 5000 markers") << "text/plain" << "either"
                                      << 1 << QStringList{ownerSilent};
        // An owner that answers at once: always stored.
        QTest::newRow("5000 targets, quick owner")
            << "raw owner" << QByteArray("text beside 5000 markers, answered at once") << "text/plain" << "stored" << 2
            << QStringList();
    }

    void payload()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, target);
        QFETCH(QString, outcome);
        QFETCH(int, reads);
        QFETCH(QStringList, lines);

        AppSession &app = *m_app;
        const pid_t pid = app.pid();
        const qsizetype storedBefore = app.stored().size();
        qsizetype linesBefore = app.lines().size();
        const Result<QList<AppSession::Entry>> entriesBefore = app.readStore();
        QVERIFY2(entriesBefore, qPrintable(entriesBefore.error()));
        XvfbSession &session = XvfbSession::current();
        if (how == QLatin1String("owner")) {
            m_owner = session.startClipboardOwner(target.isEmpty() ? QList<std::pair<QString, QByteArray>>()
                                                                   : markedOffer(target, bytes));
            QVERIFY(m_owner > 0);
            QTRY_VERIFY2_WITH_TIMEOUT(session.requestsServed(m_owner) >= reads, "the program never read the offer", 10000);
        } else if (how == QLatin1String("raw owner")) {
            const QString served = session.temporaryPath() + QStringLiteral("/served-%1.log").arg(++m_serial);
            RawClipboardOwner::Options options;
            options.servedLog = served;
            m_owner = session.startRawClipboardOwner(markedOffer(target, bytes), options);
            QVERIFY(m_owner > 0);
            QTRY_VERIFY2_WITH_TIMEOUT(RawClipboardOwner::servedTargets(served).size() >= reads,
                                      "the program never read the offer", 10000);
        } else {
            QVERIFY(app.copy(bytes, target) > 0);
            // The user is not kept waiting while a large copy comes in.
            if (bytes.size() > 50 * 1024 * 1024 && how == QLatin1String("xclip")) {
                historyAnswers(app, "during the transfer");
                if (QTest::currentTestFailed())
                    return;
            }
            QTRY_VERIFY2_WITH_TIMEOUT(app.requestsServed() >= reads, "the program never read the offer", 10000);
            if (how == QLatin1String("xclip killed")) {
                // Mid-transfer: the program has taken in a tenth of it.
                const qint64 before = residentKiB(pid);
                QTRY_VERIFY_WITH_TIMEOUT(residentKiB(pid) > before + 10 * 1024, 10000);
                ::kill(app.lastCopier(), SIGKILL);
            }
        }
        if (outcome == QLatin1String("stored") && how == QLatin1String("xclip")) {
            QVERIFY2(storedOrCopiedAgain(app, bytes, target, storedBefore, linesBefore, 60000), qPrintable(app.describe()));
            m_expected.append(bytes);
        } else if (outcome == QLatin1String("stored")) {
            QVERIFY2(app.waitForStored(int(storedBefore) + 1, 60000), qPrintable(app.describe()));
            m_expected.append(bytes);
        } else if (outcome == QLatin1String("either")) {
            // The verdict first: stored, or the give-up line (within the reader's deadline).
            QTRY_VERIFY2_WITH_TIMEOUT(app.stored().size() > storedBefore
                                          || !diagnosticLines(app.lines().mid(linesBefore)).isEmpty(),
                                      qPrintable(app.describe()), 10000);
        }
        if (QTest::currentDataTag() == QByteArrayLiteral("100 MB text"))
            qInfo("peak RSS of the program: %lld KiB", statusKiB(pid, "VmHWM"));

        // Moved on: the next copy is stored, and the program is the same process.
        expectStored(QStringLiteral("sentinel after %1").arg(QString::fromLatin1(QTest::currentDataTag())).toUtf8(),
                     QStringLiteral("UTF8_STRING"));
        QCOMPARE(app.pid(), pid);
        QVERIFY(app.isRunning());
        for (const QString &line : app.lines().mid(linesBefore))
            qInfo("program: %s", qPrintable(line));
        if (m_owner > 0)
            session.stop(m_owner);
        m_owner = -1;

        const Result<QList<AppSession::Entry>> entries = app.readStore();
        QVERIFY2(entries, qPrintable(entries.error()));
        const bool wasStored = std::any_of(entries.value().cbegin(), entries.value().cend(),
                                           [&bytes](const AppSession::Entry &e) { return holds(e, bytes); });
        if (outcome == QLatin1String("either") && wasStored)
            m_expected.append(bytes);
        qInfo("outcome: %s", wasStored ? "stored" : "skipped");
        const QStringList written = diagnosticLines(app.lines().mid(linesBefore));
        QCOMPARE(written, wasStored ? QStringList() : lines);
        if (outcome == QLatin1String("skipped") && !bytes.isEmpty()) {
            QVERIFY2(std::none_of(entries.value().cbegin(), entries.value().cend(),
                                  [&bytes](const AppSession::Entry &e) { return holds(e, bytes); }),
                     "stored, but should have been skipped");
        }
        for (const QByteArray &earlier : std::as_const(m_expected)) {
            QCOMPARE(std::count_if(entries.value().cbegin(), entries.value().cend(),
                                   [&earlier](const AppSession::Entry &e) { return holds(e, earlier); }),
                     1);
        }
        // The row's entry (when stored) and the sentinel, nothing else.
        const qsizetype added = entries.value().size() - entriesBefore.value().size();
        QVERIFY2(added == (wasStored ? 2 : 1), qPrintable(QStringLiteral("%1 new entries").arg(added)));

        historyAnswers(app, "after the row");
    }

private:
    // The history opens and closes at the user's keys, each within a second (the
    // longest stall a user may meet); the times taken are in the message.
    static void historyAnswers(AppSession &app, const char *when)
    {
        QElapsedTimer clock;
        clock.start();
        const bool shown = app.showHistory(10000);
        const qint64 showMs = clock.restart();
        const bool hidden = shown && app.hideHistory(10000);
        const qint64 hideMs = clock.elapsed();
        const QString times = QStringLiteral("%1: shown %2 after %3 ms, hidden %4 after %5 ms")
                                  .arg(QString::fromLatin1(when))
                                  .arg(shown)
                                  .arg(showMs)
                                  .arg(hidden)
                                  .arg(hideMs);
        QVERIFY2(shown && hidden && showMs <= 1000 && hideMs <= 1000, qPrintable(times));
    }

    void expectStored(const QByteArray &bytes, const QString &target)
    {
        const qsizetype before = m_app->stored().size();
        qsizetype linesBefore = m_app->lines().size();
        QVERIFY(m_app->copy(bytes, target) > 0);
        QVERIFY2(storedOrCopiedAgain(*m_app, bytes, target, before, linesBefore, 20000), qPrintable(m_app->describe()));
        m_expected.append(bytes);
    }

    // Waits until the copy just made is stored. A loaded machine can hold xclip past
    // the reader's deadline, and the program then skips that copy by design, with its
    // one line: the copy is made again (twice at most), as a user would, and the
    // row's lines start after the skip.
    static bool storedOrCopiedAgain(AppSession &app, const QByteArray &bytes, const QString &target,
                                    qsizetype storedBefore, qsizetype &linesBefore, int timeoutMs)
    {
        for (int attempt = 0;; ++attempt) {
            const auto stored = [&] { return app.stored().size() > storedBefore; };
            const auto skipped = [&] { return app.lines().mid(linesBefore).contains(ownerSilent); };
            if (!QTest::qWaitFor([&] { return stored() || skipped(); }, timeoutMs))
                return false;
            if (stored())
                return true;
            if (attempt == 2)
                return false;
            qInfo("the owner missed the reader's deadline on a loaded machine: copying again");
            linesBefore = app.lines().size();
            if (app.copy(bytes, target) <= 0)
                return false;
        }
    }

    std::unique_ptr<AppSession> m_app;
    QList<QByteArray> m_expected;
    pid_t m_owner = -1;
    int m_serial = 0;
};

QUOBBLE_X11_TEST_MAIN(TestPayloads)
#include "tst_payloads_x11.moc"
