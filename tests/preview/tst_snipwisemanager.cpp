/*
 * Checks SnipwiseManager: it takes ownership of a list of detectors, runs each of them on a text
 * and returns the results they give in detector order. Its static find picks the first result of a
 * given type. A fake detector logs each call, so the order and the lack of short-circuiting can be
 * seen. A second group runs the real date, colour and JSON detectors together to check which kinds
 * a text is taken as.
 */
#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwise/jsondetector.h"
#include "preview/snipwise/snipwisemanager.h"

#include <QTest>

namespace {

// Answers with a fixed result and records that it ran.
class FakeDetector : public SnipwiseDetectable
{
public:
    // The call log is shared between fakes by pointer and not owned, so it must outlive every
    // detector that writes to it.
    FakeDetector(QString name, std::optional<SnipwiseDetectionResult> answer, QStringList *calls)
        : m_name(std::move(name)), m_answer(std::move(answer)), m_calls(calls)
    {
    }
    std::optional<SnipwiseDetectionResult> detect(const QString &text) const override
    {
        // Each call appends name:text, so the log shows both the order of the calls and the text
        // each detector received.
        m_calls->append(m_name + u':' + text);
        return m_answer;
    }

private:
    QString m_name;
    std::optional<SnipwiseDetectionResult> m_answer;
    QStringList *m_calls;
};

// The date detector gets a fixed en_US and UTC setting through its callback, so the results do not
// depend on the machine's locale or zone.
std::vector<std::unique_ptr<SnipwiseDetectable>> standardDetectors()
{
    std::vector<std::unique_ptr<SnipwiseDetectable>> detectors;
    detectors.push_back(std::make_unique<DateDetector>(
        [] { return DateDetector::LocaleSettings{QStringLiteral("en_US"), "UTC"}; }));
    detectors.push_back(std::make_unique<ColorDetector>());
    detectors.push_back(std::make_unique<JsonDetector>());
    return detectors;
}

} // namespace

class TestSnipwiseManager : public QObject
{
    Q_OBJECT

private slots:
    void everyDetectorRunsInOrder();
    void emptyListGivesNoResults();
    void findLooksUpByType();
    void realDetectors_data();
    void realDetectors();
};

void TestSnipwiseManager::everyDetectorRunsInOrder()
{
    QStringList calls;
    std::vector<std::unique_ptr<SnipwiseDetectable>> detectors;
    detectors.push_back(std::make_unique<FakeDetector>("date", DateResult{42}, &calls));
    // A nullopt answer adds no result, which is why three results are expected from four
    // detectors.
    detectors.push_back(std::make_unique<FakeDetector>("colour", std::nullopt, &calls));
    detectors.push_back(std::make_unique<FakeDetector>("json", JsonResult{QStringLiteral("[1]")}, &calls));
    detectors.push_back(std::make_unique<FakeDetector>("colour again", ColorResult{RGBColor(1, 0, 0)}, &calls));
    const SnipwiseManager manager(std::move(detectors));

    const std::vector<SnipwiseDetectionResult> results = manager.detect(QStringLiteral("text"));

    // A hit does not stop the run, none is dropped, the rest stay in detector order.
    QCOMPARE(calls, (QStringList{"date:text", "colour:text", "json:text", "colour again:text"}));
    QCOMPARE(results.size(), size_t(3));
    QCOMPARE(std::get<DateResult>(results[0]).date, 42);
    QCOMPARE(std::get<JsonResult>(results[1]).json, QStringLiteral("[1]"));
    QCOMPARE(std::get<ColorResult>(results[2]).color, RGBColor(1, 0, 0));
}

void TestSnipwiseManager::emptyListGivesNoResults()
{
    // An empty detector list is accepted, and detect then returns an empty vector.
    const SnipwiseManager manager({});
    QVERIFY(manager.detect(QStringLiteral("42")).empty());
}

void TestSnipwiseManager::findLooksUpByType()
{
    const std::vector<SnipwiseDetectionResult> results{
        ColorResult{RGBColor(0, 0, 1)}, JsonResult{QStringLiteral("{}")}, ColorResult{RGBColor(0, 1, 0)}};
    const ColorResult *colour = SnipwiseManager::find<ColorResult>(results);
    QVERIFY(colour);
    QCOMPARE(colour->color, RGBColor(0, 0, 1)); // the first of its kind
    QVERIFY(SnipwiseManager::find<JsonResult>(results));
    // With no DateResult in the list, find gives nullptr.
    QCOMPARE(SnipwiseManager::find<DateResult>(results), nullptr);
}

void TestSnipwiseManager::realDetectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kinds");
    // A bare integer is taken as a date only, not as a colour or JSON.
    QTest::newRow("count") << "42" << "date";
    QTest::newRow("colour") << "#FFF" << "colour";
    QTest::newRow("0x colour is no epoch number") << "0xfff" << "colour";
    QTest::newRow("JSON") << R"({"a": 1})" << "json";
    // Prose and empty text match no detector, and the empty join then equals the empty expected
    // string.
    QTest::newRow("prose") << "hello world" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSnipwiseManager::realDetectors()
{
    QFETCH(QString, text);
    QFETCH(QString, kinds);
    const SnipwiseManager manager(standardDetectors());
    QStringList found;
    for (const SnipwiseDetectionResult &result : manager.detect(text)) {
        // Maps each variant alternative to a kind name, and anything that is neither a date nor a
        // colour is named json.
        found << std::visit(
            [](const auto &r) -> QString {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, DateResult>)
                    return QStringLiteral("date");
                else if constexpr (std::is_same_v<T, ColorResult>)
                    return QStringLiteral("colour");
                else
                    return QStringLiteral("json");
            },
            result);
    }
    // Joining with commas lets several hits compare in detector order and lets no hits compare as
    // an empty string.
    QCOMPARE(found.join(u','), kinds);
}

QTEST_GUILESS_MAIN(TestSnipwiseManager)
#include "tst_snipwisemanager.moc"
