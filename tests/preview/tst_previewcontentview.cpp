/*
 * Builds a PreviewContentView for one entry at a time and checks which parts it lays out and
 * where. Stub detectors return fixed Snipwise results, so each test sets the panels directly. The
 * Fixture turns ItemData into a ClipboardItemViewModel using the history fixture's services, then
 * into a content view in a 300-pixel column. Image entries get a PreviewImageView first, and its
 * decoding finishes later, so those tests wait with QTRY_VERIFY or drain the thread pool.
 */
#include "support/historyfixture.h"
#include "support/previewfixture.h"

#include "platform/memory/scriptedalertpresenter.h"
#include "preview/fadingtextview.h"
#include "preview/previewcontentview.h"
#include "preview/previewimageview.h"
#include "preview/rectanglewithsymbol.h"
#include "preview/selectabletextview.h"
#include "preview/snipwisepanel.h"

#include <QApplication>
#include <QBuffer>
#include <QLayout>
#include <QtTest>

namespace {

// Finds every text: the order of the panels is the content's, not the detectors'.
class StubDetector : public SnipwiseDetectable
{
public:
    // Returns the same result for any text.
    explicit StubDetector(SnipwiseDetectionResult result) : m_result(std::move(result)) {}
    std::optional<SnipwiseDetectionResult> detect(const QString &) const override { return m_result; }

private:
    SnipwiseDetectionResult m_result;
};

// Makes one stub per result, in the order given, so a row can list results in any order.
std::vector<std::unique_ptr<SnipwiseDetectable>> detectorsFor(const QList<SnipwiseDetectionResult> &results)
{
    std::vector<std::unique_ptr<SnipwiseDetectable>> detectors;
    for (const SnipwiseDetectionResult &result : results)
        detectors.push_back(std::make_unique<StubDetector>(result));
    return detectors;
}

// Returns PNG bytes of a solid image of the given size.
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

constexpr int columnWidth = 300;

struct Fixture
{
    HistoryFixture::Fixture history;
    PreviewFixture::BoardClipboard clipboard;
    ScriptedAlertPresenter alerts;
    PreviewFixture::WindowRoles roles;

    std::shared_ptr<ClipboardItemViewModel> viewModel(const ItemData &data, const SnipwiseManager &snipwise)
    {
        // The entry is stamped with the current UTC time, and both optional arguments are left
        // empty.
        auto item = std::make_shared<ClipboardItem>(data, std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc());
        return std::make_shared<ClipboardItemViewModel>(
            item, ClipboardItemViewModel::Services{history.clipboard, snipwise, history.settings, *history.store,
                                                   history.workspace});
    }

    std::unique_ptr<PreviewContentView> content(const ClipboardItemViewModel &viewModel)
    {
        // Each view uses a fixed en_US locale in UTC, so locale-dependent text does not vary
        // between machines.
        return std::make_unique<PreviewContentView>(
            viewModel, columnWidth,
            PreviewContentView::Services{clipboard, alerts, history.settings, roles,
                                         PreviewFixture::fixedLocale("en_US", "UTC")});
    }
};

// The content's parts from top to bottom.
QStringList partsOf(const PreviewContentView &content)
{
    QStringList parts;
    // Layout items without a widget, such as spacers, are skipped, so only widgets are listed.
    for (int i = 0; i < content.layout()->count(); ++i) {
        if (QWidget *widget = content.layout()->itemAt(i)->widget())
            parts << widget->objectName();
    }
    return parts;
}

ItemData text(const QString &value)
{
    // Holds one plain-string representation, stored as UTF-8.
    return {{PasteboardType::string, value.toUtf8()}};
}

} // namespace

class tst_PreviewContentView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void partsInOrder_data()
    {
        QTest::addColumn<QList<SnipwiseDetectionResult>>("results");
        QTest::addColumn<QStringList>("parts");
        const SnipwiseDetectionResult date = DateResult{0};
        const SnipwiseDetectionResult colour = ColorResult{RGBColor(1, 0, 0)};
        const SnipwiseDetectionResult json = JsonResult{QStringLiteral("[]")};
        QTest::newRow("nothing recognised") << QList<SnipwiseDetectionResult>{} << QStringList{"FadingTextView"};
        // The stubs find JSON, colour and date in that order, yet the panels come out date,
        // colour, JSON, with the text view always last.
        QTest::newRow("all three, found backwards")
            << QList<SnipwiseDetectionResult>{json, colour, date}
            << QStringList{"SnipwiseDateView", "SnipwiseColorView", "SnipwiseJsonView", "FadingTextView"};
        QTest::newRow("colour only") << QList<SnipwiseDetectionResult>{colour}
                                     << QStringList{"SnipwiseColorView", "FadingTextView"};
        // Two JSON results still give only one panel.
        QTest::newRow("the first of a kind")
            << QList<SnipwiseDetectionResult>{json, JsonResult{QStringLiteral("{}")}}
            << QStringList{"SnipwiseJsonView", "FadingTextView"};
    }

    void partsInOrder()
    {
        QFETCH(QList<SnipwiseDetectionResult>, results);
        QFETCH(QStringList, parts);
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor(results));
        const auto viewModel = fixture.viewModel(text(QStringLiteral("anything")), snipwise);
        const auto content = fixture.content(*viewModel);
        QCOMPARE(partsOf(*content), parts);
        QVERIFY(!content->imageView());
        QCOMPARE(content->width(), columnWidth);
    }

    void sectionsAreSixteenApartAndPanelsSixLower()
    {
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor({DateResult{0}, ColorResult{RGBColor(0, 0, 1)}}));
        const auto viewModel = fixture.viewModel(text(QStringLiteral("text")), snipwise);
        const auto content = fixture.content(*viewModel);
        content->show();
        QVERIFY(QTest::qWaitForWindowExposed(content.get()));
        auto *date = content->findChild<RectangleWithSymbol *>(QStringLiteral("SnipwiseDateView"));
        auto *colour = content->findChild<RectangleWithSymbol *>(QStringLiteral("SnipwiseColorView"));
        QWidget *textView = content->textView();
        // A panel's frame starts at its top edge line; its symbol stands above it.
        const auto frameTop = [](QWidget *panel) {
            return panel->y() + qRound(static_cast<RectangleWithSymbol *>(panel)->outlineRect().top());
        };
        // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row below a widget.
        // Between two panels, the gap to the next frame is sectionSpacing plus 6; before the text
        // view it is sectionSpacing alone.
        QCOMPARE(frameTop(colour) - (date->geometry().bottom() + 1), PreviewContentView::sectionSpacing + 6);
        QCOMPARE(textView->y() - (colour->geometry().bottom() + 1), PreviewContentView::sectionSpacing);
        QCOMPARE(date->width(), columnWidth);
    }

    void imageFirst()
    {
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor({}));
        const auto viewModel = fixture.viewModel({{PasteboardType::png, png({1000, 500})}}, snipwise);
        const auto content = fixture.content(*viewModel);
        QCOMPARE(partsOf(*content), (QStringList{"PreviewImageView", "FadingTextView"}));
        PreviewImageView *image = content->imageView();
        // Decoded off the main thread; no room taken meanwhile.
        QVERIFY(image->isHidden() || !image->isLoading());
        QTRY_VERIFY(!image->isLoading());
        QVERIFY(image->hasImage());
        QVERIFY(!image->isHidden());
        // Fitted into the column less its padding, the aspect ratio kept.
        const int width = columnWidth - 2 * PreviewContentView::imagePadding;
        QCOMPARE(image->imageRect(), QRect(PreviewContentView::imagePadding, PreviewContentView::imagePadding, width,
                                           width / 2));
        // An entry holding only an image has no text, yet the text view is still laid out, empty.
        QCOMPARE(content->textView()->textView()->toPlainText(), QString());
    }

    void tallImageKeepsItsBox()
    {
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor({}));
        const auto viewModel = fixture.viewModel({{PasteboardType::png, png({100, 1000})}}, snipwise);
        const auto content = fixture.content(*viewModel);
        QTRY_VERIFY(!content->imageView()->isLoading());
        // Fitted into 332 x 445 by the entry's model, narrow enough for the column.
        QCOMPARE(content->imageView()->imageRect().size(), QSize(45, 445));
    }

    void imageThatCannotBeMadeIsLeftOut()
    {
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor({ColorResult{RGBColor(0, 1, 0)}}));
        // Bytes that decode to nothing, next to a string that the colour stub answers.
        const auto viewModel = fixture.viewModel({{PasteboardType::png, QByteArray("not a picture")},
                                                  {PasteboardType::string, QByteArray("#00FF00")}},
                                                 snipwise);
        // The entry counts as an image from its type alone, before any decoding.
        QVERIFY(viewModel->isImage());
        const auto content = fixture.content(*viewModel);
        QTRY_VERIFY(!content->imageView()->isLoading());
        QVERIFY(!content->imageView()->hasImage());
        QVERIFY(content->imageView()->isHidden());
        // The failed image keeps its place at the head of the layout but takes no height.
        QCOMPARE(content->imageView()->height(), 0);
        QCOMPARE(partsOf(*content), (QStringList{"PreviewImageView", "SnipwiseColorView", "FadingTextView"}));
    }

    void droppedWhileDecoding()
    {
        Fixture fixture;
        const SnipwiseManager snipwise(detectorsFor({}));
        // A large picture keeps the decoder busy after the view is destroyed.
        const auto viewModel = fixture.viewModel({{PasteboardType::png, png({3000, 2000})}}, snipwise);
        fixture.content(*viewModel).reset(); // nothing arrives at a view that is gone
        QTest::qWait(50);
        // Waiting for the pool and then running pending events lets any delivery from the decoder
        // arrive after the view is gone. The test passes if that delivery does nothing.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents();
    }

    void fittedSizeNeverEnlarges()
    {
        // 332 x 100 scaled to width 268 gives a height of 100 x 268 / 332 = 80.7, rounded to 81. A
        // picture that is already narrower keeps its size, and a zero width yields an invalid
        // QSize.
        QCOMPARE(PreviewImageView::fittedSize({332, 100}, 268), QSize(268, 81));
        QCOMPARE(PreviewImageView::fittedSize({100, 445}, 268), QSize(100, 445));
        QCOMPARE(PreviewImageView::fittedSize({0, 10}, 268), QSize());
    }
};

QTEST_MAIN(tst_PreviewContentView)
#include "tst_previewcontentview.moc"
