#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/searchviewmodel.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "support/manualdebouncetimer.h"

#include <QSignalSpy>
#include <QtTest>
#include <limits>

namespace {

class Fixture
{
public:
    explicit Fixture(double interval)
        : bridge(workspace), settings(backend, bridge)
    {
        settings.set(SettingsKeys::searchDebounceInterval, interval);
    }

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
};

// A model whose wait the test steps by hand.
struct SteppedModel
{
    explicit SteppedModel(Settings &settings)
        : timer(new ManualDebounceTimer)
        , model(settings, std::unique_ptr<DebounceTimer>(timer))
        , spy(&model, &SearchViewModel::debouncedSearchTermChanged)
    {
    }

    ManualDebounceTimer *timer; // owned by the model
    SearchViewModel model;
    QSignalSpy spy;
};

QStringList delivered(const QSignalSpy &spy)
{
    QStringList terms;
    for (const QList<QVariant> &arguments : spy)
        terms << arguments.first().toString();
    return terms;
}

} // namespace

class TestSearchViewModel : public QObject
{
    Q_OBJECT

private slots:
    // The model delivers the current (empty) term once, one interval after it is built.
    void firstBuildDeliversTheTerm()
    {
        Fixture fixture(0.05);
        SteppedModel m(fixture.settings);
        QVERIFY(m.timer->isActive());
        QCOMPARE(m.timer->interval(), 50);
        m.timer->advance(49);
        QCOMPARE(m.spy.size(), 0);
        m.timer->advance(1);
        QCOMPARE(delivered(m.spy), QStringList{QString()});
        m.timer->advance(10000);
        QCOMPARE(m.spy.size(), 1);
    }

    // A burst of typing gives one delivery, of the last term, a whole interval
    // after the last keystroke: each keystroke restarts the wait.
    void burstGivesOneDelivery()
    {
        Fixture fixture(0.1);
        SteppedModel m(fixture.settings);
        m.timer->fire();
        m.spy.clear();

        for (const char *term : {"h", "he", "hel", "hell", "hello"}) {
            m.model.setSearchTerm(QString::fromLatin1(term));
            m.timer->advance(90);
        }
        QCOMPARE(m.spy.size(), 0);
        m.timer->advance(9);
        QCOMPARE(m.spy.size(), 0);
        m.timer->advance(1);
        QCOMPARE(delivered(m.spy), QStringList{"hello"});
        QCOMPARE(m.model.debouncedSearchTerm(), QStringLiteral("hello"));
        m.timer->advance(10000);
        QCOMPARE(m.spy.size(), 1);
    }

    // A key that needs the typed term ends the wait: the waiting term is delivered
    // at once and only once; with nothing waiting, nothing is delivered.
    void pendingTermDeliveredOnRequest()
    {
        Fixture fixture(0.15);
        SteppedModel m(fixture.settings);
        QVERIFY(m.model.hasPendingTerm()); // the first build's delivery
        m.timer->fire();
        m.spy.clear();
        QVERIFY(!m.model.hasPendingTerm());
        m.model.deliverPendingTerm();
        QCOMPARE(m.spy.size(), 0);

        m.model.setSearchTerm("al");
        m.model.setSearchTerm("alp");
        m.timer->advance(100);
        QVERIFY(m.model.hasPendingTerm());
        m.model.deliverPendingTerm();
        QCOMPARE(delivered(m.spy), QStringList{"alp"});
        QVERIFY(!m.model.hasPendingTerm());
        QVERIFY(!m.timer->isActive());
        m.model.deliverPendingTerm();
        m.timer->advance(10000);
        QCOMPARE(m.spy.size(), 1);

        // Typing goes on debounced as before.
        m.model.setSearchTerm("alpha");
        m.timer->advance(149);
        QCOMPARE(m.spy.size(), 1);
        m.timer->advance(1);
        QCOMPARE(delivered(m.spy), (QStringList{"alp", "alpha"}));
    }

    // The real timer: a burst typed at once is delivered as its last term.
    void realTimerDeliversTheLastTerm()
    {
        Fixture fixture(0.01);
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        for (const char *term : {"w", "wo", "wor", "word"})
            model.setSearchTerm(QString::fromLatin1(term));
        QTRY_VERIFY(!spy.isEmpty());
        QCOMPARE(delivered(spy), QStringList{"word"});
    }

    // Typing away and back within the wait delivers the old term again: the
    // repeat filter compares with the term seen just before, not the one delivered.
    void sameTermIsDeliveredAgain()
    {
        Fixture fixture(0.05);
        SteppedModel m(fixture.settings);
        m.timer->fire();
        m.spy.clear();
        m.model.setSearchTerm("abc");
        m.timer->fire();
        QCOMPARE(delivered(m.spy), QStringList{"abc"});
        m.model.setSearchTerm("abcd");
        m.model.setSearchTerm("abc");
        QVERIFY(m.timer->fire());
        QCOMPARE(delivered(m.spy), (QStringList{"abc", "abc"}));
    }

    // A change of the interval drops the pending wait and delivers the current term
    // again after the new interval.
    void intervalChangeRebuilds()
    {
        Fixture fixture(1.0);
        SteppedModel m(fixture.settings);
        QCOMPARE(m.model.debounceIntervalMs(), 1000);
        m.model.setSearchTerm("term");
        m.timer->advance(500);

        fixture.settings.set(SettingsKeys::searchDebounceInterval, 0.02);
        QCOMPARE(m.model.debounceIntervalMs(), 20);
        QCOMPARE(m.timer->interval(), 20);
        m.timer->advance(19);
        QCOMPARE(m.spy.size(), 0);
        m.timer->advance(1);
        QCOMPARE(delivered(m.spy), QStringList{"term"});

        // A rebuild with nothing typed since delivers the same term once more.
        fixture.settings.set(SettingsKeys::searchDebounceInterval, 0.03);
        QVERIFY(m.timer->isActive());
        m.timer->advance(30);
        QCOMPARE(delivered(m.spy), (QStringList{"term", "term"}));
    }

    // Hand-edited intervals are kept within 0...1 s, so the search keeps working
    // (on the real timer).
    void intervalIsClamped_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("negative") << -0.15 << 0;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("slider minimum") << 0.05 << 50;
        QTest::newRow("slider maximum") << 0.301 << 301;
        QTest::newRow("huge") << 3600.0 << 1000;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 150;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 150;
    }

    void intervalIsClamped()
    {
        QFETCH(double, interval);
        QFETCH(int, expectedMs);
        Fixture fixture(0.15);
        SearchViewModel model(fixture.settings);
        fixture.settings.set(SettingsKeys::searchDebounceInterval, interval);
        QCOMPARE(model.debounceIntervalMs(), expectedMs);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        model.setSearchTerm("x");
        QTRY_COMPARE(delivered(spy), QStringList{"x"});
    }

    // Other settings leave a pending wait alone.
    void otherSettingsDoNotRebuild()
    {
        Fixture fixture(0.2);
        SteppedModel m(fixture.settings);
        m.model.setSearchTerm("pending");
        m.timer->advance(150);
        fixture.settings.set(SettingsKeys::searchRegex, true);
        m.timer->advance(49);
        QCOMPARE(m.spy.size(), 0);
        m.timer->advance(1);
        QCOMPARE(delivered(m.spy), QStringList{"pending"});
        fixture.settings.set(SettingsKeys::searchCaseSensitive, true);
        QVERIFY(!m.timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestSearchViewModel)
#include "tst_searchviewmodel.moc"
