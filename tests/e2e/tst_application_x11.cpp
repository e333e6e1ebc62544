// The program as a user meets it: copies land in the history, Super+Shift+V brings the
// history up with the keyboard in it, typing filters, Return pastes into the program
// the user came from, Escape gives that program its focus back, a quit keeps the
// history, and a second start brings up the first one's window.

#include "support/appsession.h"
#include "support/pastetargetwindow.h"
#include "support/xvfbsession.h"

#include <QtTest>

#include <algorithm>

namespace {

QStringList texts(const QList<AppSession::Entry> &entries)
{
    QStringList out;
    for (const AppSession::Entry &entry : entries)
        out << QString::fromUtf8(entry.bytes(QStringLiteral("public.utf8-plain-text")).value_or(QByteArray()));
    return out;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_app = std::make_unique<AppSession>(XvfbSession::current());
        QVERIFY2(m_app->start(), qPrintable(m_app->describe()));
    }

    void cleanup()
    {
        m_target.reset();
        m_app.reset();
    }

    void copyIsStoredAndSurvivesAQuit()
    {
        AppSession &app = *m_app;
        QVERIFY(app.copy("first words") > 0);
        QVERIFY2(app.waitForStored(1, 10000), qPrintable(app.describe()));
        QVERIFY(app.copy("second words") > 0);
        QVERIFY2(app.waitForStored(2, 10000), qPrintable(app.describe()));
        QCOMPARE(app.stored().constLast().count, 2);

        QCOMPARE(app.stop(), std::optional<int>(0));
        QVERIFY2(app.start(), qPrintable(app.describe()));
        const Result<QList<AppSession::Entry>> entries = app.readStore();
        QVERIFY2(entries, qPrintable(entries.error()));
        QCOMPARE(texts(entries.value()), (QStringList{"second words", "first words"}));
    }

    void hotKeyTypingAndReturnPasteIntoTheOtherProgram()
    {
        AppSession &app = *m_app;
        for (const QByteArray text : {"alpha one", "beta two", "gamma three"}) {
            const qsizetype before = app.stored().size();
            QVERIFY(app.copy(text) > 0);
            QVERIFY2(app.waitForStored(int(before) + 1, 10000), qPrintable(app.describe()));
        }
        const quint64 target = showTarget();

        QVERIFY2(app.showHistory(1000), "the history window did not open within 1 s");
        QVERIFY(app.type(QStringLiteral("beta"), 30));
        // The list follows the term after the search debounce (0.15 s); nothing outside
        // the program shows that moment unless it writes the "filtered" QA line.
        if (!QTest::qWaitFor([&app] { return !app.lines().filter(QRegularExpression(QStringLiteral("^filtered n="))).isEmpty(); }, 400))
            qInfo("no \"filtered\" line: waited out the search debounce");
        QVERIFY(app.key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(m_target->text(), QStringLiteral("beta two"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(app.activeWindow(), target, 2000);
        // The paste is a copy of our own, captured again as the newest entry.
        QTRY_VERIFY_WITH_TIMEOUT(app.readStore() && texts(app.readStore().value()).value(0) == QStringLiteral("beta two"),
                                 5000);
    }

    void escapeHidesAndGivesFocusBack()
    {
        AppSession &app = *m_app;
        const quint64 target = showTarget();
        QVERIFY2(app.showHistory(1000), "the history window did not open within 1 s");
        const quint64 history = app.activeWindow();
        QVERIFY(app.hideHistory(1000));
        QTRY_COMPARE_WITH_TIMEOUT(app.activeWindow(), target, 2000);
        // Withdrawn, not just behind.
        const XvfbSession::Output visible = XvfbSession::run(
            {QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(app.pid())});
        QVERIFY(!visible.standardOutput.split('\n').contains(QByteArray::number(history)));
    }

    // The hot key toggles: a second press puts the history away and the other program
    // has its focus back; held long enough for the grab to take the focus, it still
    // ends hidden (the release must not show it again).
    void hotKeyTogglesEvenWhenHeld_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("tapped") << false;
        QTest::newRow("held") << true;
    }

    void hotKeyTogglesEvenWhenHeld()
    {
        QFETCH(bool, held);
        AppSession &app = *m_app;
        const quint64 target = showTarget();
        QVERIFY2(app.showHistory(1000), "the history window did not open within 1 s");
        if (held) {
            QVERIFY(app.keyDown(QStringLiteral("super+shift+v")));
            QTest::qWait(400); // held: the passive grab takes the focus after about 0.1 s
            QVERIFY(app.keyUp(QStringLiteral("super+shift+v")));
        } else {
            QVERIFY(app.key(QStringLiteral("super+shift+v")));
        }
        QVERIFY(app.waitForActive(false, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(app.activeWindow(), target, 2000);
        // And it stays away.
        QVERIFY(!app.waitForActive(true, 500));
    }

    void secondStartShowsTheFirstOnesHistory()
    {
        AppSession &app = *m_app;
        showTarget();
        XvfbSession &session = XvfbSession::current();
        XvfbSession::Launch how;
        how.environment = app.environment();
        const pid_t second = session.start({AppSession::executable()}, how);
        QVERIFY(second > 0);
        const std::optional<int> status = session.waitForExit(second, 3000);
        QVERIFY2(status.has_value(), "the second start did not end");
        QVERIFY(WIFEXITED(*status));
        QCOMPARE(WEXITSTATUS(*status), 0);
        QTRY_COMPARE_WITH_TIMEOUT(app.activeWindowPid(), app.pid(), 2000);
        QVERIFY(app.isRunning());
        QVERIFY(app.hideHistory(1000));
    }

private:
    // Another program with a text field, active.
    quint64 showTarget()
    {
        m_target = std::make_unique<PasteTargetWindow>(XvfbSession::current());
        if (!m_target->waitUntilShown())
            return 0;
        const quint64 window = m_target->window();
        XvfbSession::run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                          QString::number(window)});
        return window;
    }

    std::unique_ptr<AppSession> m_app;
    std::unique_ptr<PasteTargetWindow> m_target;
};

QUOBBLE_X11_TEST_MAIN(TestApplication)
#include "tst_application_x11.moc"
