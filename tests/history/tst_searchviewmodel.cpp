#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/searchviewmodel.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"

#include <QElapsedTimer>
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
    // The model delivers the current (empty) term once after it is built.
    void firstBuildDeliversTheTerm()
    {
        Fixture fixture(0.05);
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(delivered(spy), QStringList{QString()});
        QTest::qWait(150);
        QCOMPARE(spy.size(), 1);
    }

    // A burst of typing gives one delivery, of the last term, after the interval.
    void burstGivesOneDelivery()
    {
        Fixture fixture(0.1);
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        QTRY_COMPARE(spy.size(), 1);
        spy.clear();

        QElapsedTimer clock;
        clock.start();
        for (const char *term : {"h", "he", "hel", "hell", "hello"}) {
            model.setSearchTerm(QString::fromLatin1(term));
            QTest::qWait(20);
        }
        QTRY_COMPARE(spy.size(), 1);
        QVERIFY(clock.elapsed() >= 80 + 90); // the wait restarted at the last keystroke
        QCOMPARE(delivered(spy), QStringList{"hello"});
        QCOMPARE(model.debouncedSearchTerm(), QStringLiteral("hello"));
        QTest::qWait(200);
        QCOMPARE(spy.size(), 1);
    }

    // Typing away and back within the wait delivers the old term again: the
    // repeat filter compares with the term seen just before, not the one delivered.
    void sameTermIsDeliveredAgain()
    {
        Fixture fixture(0.05);
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        model.setSearchTerm("abc");
        QTRY_COMPARE(delivered(spy), QStringList{"abc"});
        model.setSearchTerm("abcd");
        model.setSearchTerm("abc");
        QTRY_COMPARE(delivered(spy), (QStringList{"abc", "abc"}));
    }

    // A change of the interval drops the pending wait and delivers the current term
    // again after the new interval.
    void intervalChangeRebuilds()
    {
        Fixture fixture(1.0);
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        QCOMPARE(model.debounceIntervalMs(), 1000);
        model.setSearchTerm("term");

        QElapsedTimer clock;
        clock.start();
        fixture.settings.set(SettingsKeys::searchDebounceInterval, 0.02);
        QCOMPARE(model.debounceIntervalMs(), 20);
        QTRY_COMPARE(spy.size(), 1);
        QVERIFY(clock.elapsed() < 900);
        QCOMPARE(delivered(spy), QStringList{"term"});

        // A rebuild with nothing typed since delivers the same term once more.
        fixture.settings.set(SettingsKeys::searchDebounceInterval, 0.03);
        QTRY_COMPARE(delivered(spy), (QStringList{"term", "term"}));
    }

    // Hand-edited intervals are kept within 0...1 s, so the search keeps working.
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
        SearchViewModel model(fixture.settings);
        QSignalSpy spy(&model, &SearchViewModel::debouncedSearchTermChanged);
        QTRY_COMPARE(spy.size(), 1);
        fixture.settings.set(SettingsKeys::searchRegex, true);
        QTest::qWait(300);
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSearchViewModel)
#include "tst_searchviewmodel.moc"
