// A clipboard owner that stops answering (SIGSTOP as the program asks for its targets):
// the program keeps serving the user, gives the hung copy up with one line, the next
// copy is stored at once, and the hung content never shows up, not even once the owner
// runs again.

#include "support/appsession.h"
#include "support/rawclipboardowner.h"
#include "support/xvfbsession.h"

#include <QtTest>

#include <algorithm>
#include <csignal>

class TestHungOwner : public QObject
{
    Q_OBJECT

private slots:
    void hungOwnerHoldsNothingUp()
    {
        XvfbSession &session = XvfbSession::current();
        AppSession app(session);
        QVERIFY2(app.start(), qPrintable(app.describe()));
        const QByteArray hung = "content of an owner that never answers";
        const qsizetype linesBefore = app.lines().size();
        RawClipboardOwner::Options hangs;
        hangs.stopWhenAskedFor = QStringLiteral("TARGETS");
        const pid_t owner = session.startRawClipboardOwner({{QStringLiteral("UTF8_STRING"), hung}}, hangs);
        QVERIFY(owner > 0);
        // Stopped: the program's read of the hung owner has begun.
        QVERIFY(session.waitUntilStopped(owner, 10000));

        QVERIFY2(app.showHistory(1000), "the history window did not open within 1 s");
        QVERIFY(app.hideHistory(1000));

        const qint64 copiedAt = app.copy("copied while another owner hangs");
        QVERIFY(copiedAt > 0);
        QVERIFY2(app.waitForStored(1, 10000), qPrintable(app.describe()));
        const qint64 latencyMs = (app.stored().constFirst().atNs - copiedAt) / 1000000;
        QVERIFY2(latencyMs <= 500, qPrintable(QStringLiteral("stored %1 ms after the copy").arg(latencyMs)));
        // One line on the hung copy: silent past the deadline, or silent while the newer
        // copy waited, whichever came first.
        const QStringList giveUps = app.lines().mid(linesBefore).filter(QRegularExpression(QStringLiteral("^clipboard ")));
        const QString silent = QStringLiteral("clipboard owner did not answer within 1000 ms; copy skipped");
        const QString stalled = QStringLiteral("clipboard owner stopped answering; reading the newer copy instead");
        QVERIFY2(giveUps == QStringList{silent} || giveUps == QStringList{stalled}, qPrintable(app.describe()));

        // Running again, it has lost the clipboard and exits.
        ::kill(owner, SIGCONT);
        QVERIFY(session.waitForExit(owner, 10000).has_value());
        QVERIFY(app.copy("a copy after the owner ran again") > 0);
        QVERIFY2(app.waitForStored(2, 10000), qPrintable(app.describe()));

        const Result<QList<AppSession::Entry>> entries = app.readStore();
        QVERIFY2(entries, qPrintable(entries.error()));
        QCOMPARE(entries.value().size(), 2);
        QVERIFY(std::none_of(entries.value().cbegin(), entries.value().cend(), [&hung](const AppSession::Entry &e) {
            return std::any_of(e.data.cbegin(), e.data.cend(), [&hung](const Representation &r) { return r.bytes == hung; });
        }));
        QCOMPARE(app.stop(), std::optional<int>(0));
    }
};

QUOBBLE_X11_TEST_MAIN(TestHungOwner)
#include "tst_hungowner_x11.moc"
