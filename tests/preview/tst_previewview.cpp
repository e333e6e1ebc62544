/*
 * Builds a PreviewView over a real history model. It checks when the view shows content, what its
 * header says, how ages read, and when it asks for the preview window to open. The Fixture stores
 * entries, builds the history, waits for its first results and passes its parts to the view,
 * including a clock that reads the fixture's now field. Selection goes through the model,
 * visibility through WindowVisibility and the history window's state through WindowRoles. Each
 * test flips these and calls settle() to run the queued work.
 */
#include "support/historyfixture.h"
#include "support/previewfixture.h"
#include "support/temporaryxdgdata.h"

#include "platform/memory/scriptedalertpresenter.h"
#include "preview/ageformatter.h"
#include "preview/elidedlabel.h"
#include "preview/fadingtextview.h"
#include "preview/previewcontentview.h"
#include "preview/previewemptystateview.h"
#include "preview/previewheaderview.h"
#include "preview/previewview.h"
#include "preview/selectabletextview.h"
#include "preview/snipwise/colordetector.h"
#include "preview/windowvisibility.h"
#include "ui/appicon.h"
#include "ui/imagecache.h"
#include "ui/symbolview.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QtTest>

namespace {

// A fixed UTC instant; entries are placed whole minutes after it.
const QDateTime base(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc());

// Only a colour detector, so a text like "#FF3300" gets a result and other text gets none.
std::vector<std::unique_ptr<SnipwiseDetectable>> colourDetector()
{
    std::vector<std::unique_ptr<SnipwiseDetectable>> detectors;
    detectors.push_back(std::make_unique<ColorDetector>());
    return detectors;
}

QByteArray png()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Fixture
{
    HistoryFixture::Fixture history{colourDetector()};
    PreviewFixture::BoardClipboard clipboard;
    ScriptedAlertPresenter alerts;
    PreviewFixture::WindowRoles roles;
    WindowVisibility visibility;
    ImageCache imageCache{history.workspace};
    // Set 3 hours 20 minutes after base. An entry at minute 0 is then 3 h 20 min old and one at
    // minute 1 is 3 h 19 min old; both read "3 hours ago".
    QDateTime now = base.addSecs(3 * 3600 + 20 * 60);
    // Declared last so it is destroyed first, before the members that its clock lambda and
    // collaborators refer to.
    std::unique_ptr<PreviewView> view;

    // Stores the entries (the first one oldest, a minute apart), then builds the models.
    void build(const QList<ClipboardItemPtr> &entries = {})
    {
        for (const ClipboardItemPtr &entry : entries)
            history.store->insert(entry);
        history.build();
        PreviewFixture::waitForFirstResults(*history.model);
        // roles fills two collaborator slots. The clock captures this, so the view sees later
        // changes to now.
        view = std::make_unique<PreviewView>(PreviewView::Collaborators{
            *history.model, visibility, history.notifications, history.settings, imageCache, clipboard, alerts, roles,
            roles, PreviewFixture::fixedLocale("en_US", "UTC"), [this] { return now; }});
    }

    ClipboardItemPtr entry(const ItemData &data, int minute, const std::optional<QUrl> &app = std::nullopt)
    {
        return std::make_shared<ClipboardItem>(data, std::nullopt, app, base.addSecs(60 * minute));
    }

    ClipboardItemViewModelPtr select(int index)
    {
        // The model lists the newest entry first: with entries at minutes 0 and 1, index 0 is the
        // minute-1 entry.
        const ClipboardItemViewModelPtr item = history.model->items().at(index);
        history.model->setSelectedItem(item);
        return item;
    }

    // Runs the queued work that rebuilds content after a selection or a showing; until then the
    // old content stays.
    void settle() { QCoreApplication::processEvents(); }
};

ItemData text(const QString &value)
{
    return {{PasteboardType::string, value.toUtf8()}};
}

} // namespace

class tst_PreviewView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void contentOnlyWhileVisibleAndSelected()
    {
        Fixture fixture;
        fixture.build({fixture.entry(text("first"), 0), fixture.entry(text("second"), 1)});
        QCOMPARE(fixture.view->width(), PreviewView::fixedWidth);
        QVERIFY(fixture.view->emptyState());
        QCOMPARE(fixture.view->emptyState()->textLabel()->objectName(), QStringLiteral("PreviewEmptyStateView"));
        QCOMPARE(fixture.view->emptyState()->textLabel()->text(), Strings::text("preview_empty_space_text"));
        QCOMPARE(fixture.view->emptyState()->symbolView()->name(), QStringLiteral("doc.text.magnifyingglass"));

        fixture.select(0);
        fixture.settle();
        QVERIFY(fixture.view->emptyState()); // the window is not on screen
        QVERIFY(!fixture.view->content());

        // Showing the window builds content for the current selection.
        fixture.visibility.setVisible(true);
        fixture.settle();
        QVERIFY(!fixture.view->emptyState());
        QPointer<PreviewContentView> content = fixture.view->content();
        QVERIFY(content);
        // The text shown is the newer entry's.
        QCOMPARE(content->textView()->textView()->toPlainText(), QStringLiteral("second"));

        // Put away: the entry's widgets go at once.
        fixture.visibility.setVisible(false);
        QVERIFY(!content);
        QVERIFY(fixture.view->emptyState());

        fixture.visibility.setVisible(true);
        fixture.history.model->setSelectedItem(nullptr);
        fixture.settle();
        QVERIFY(fixture.view->emptyState());
        // With no selection there is no header either.
        QVERIFY(!fixture.view->header());
    }

    void selectionsInARowBuildOnce()
    {
        Fixture fixture;
        fixture.build({fixture.entry(text("a"), 0), fixture.entry(text("b"), 1), fixture.entry(text("c"), 2)});
        fixture.visibility.setVisible(true);
        fixture.select(0);
        fixture.settle();
        QPointer<PreviewContentView> first = fixture.view->content();
        QVERIFY(first);
        fixture.select(1);
        fixture.select(2);
        QCOMPARE(fixture.view->content(), first.data()); // nothing built yet
        fixture.settle();
        QVERIFY(!first);
        // Only the last selection is built. Index 2 is the oldest entry, "a", and the earlier
        // content has been destroyed.
        QCOMPARE(fixture.view->content()->textView()->textView()->toPlainText(), QStringLiteral("a"));
    }

    void header()
    {
        TemporaryXdgData xdg;
        // The application name carries markup, to show that the header displays it as plain
        // characters.
        const QString desktopFile = TemporaryXdgData::writeFile(
            xdg.homeApplications() + QStringLiteral("/org.example.Editor.desktop"),
            "[Desktop Entry]\nType=Application\nName=Text <b>Editor</b>\nExec=editor\nIcon=editor\n");
        Fixture fixture;
        ClipboardItemPtr withApp = fixture.entry(text("one\ntwo"), 0, QUrl::fromLocalFile(desktopFile));
        withApp->setTimesPasted(12);
        ClipboardItemPtr once = fixture.entry(text("x"), 1);
        once->setTimesPasted(1);
        fixture.build({withApp, once});
        fixture.visibility.setVisible(true);

        // Index 1 is the older entry, the one with an application.
        const ClipboardItemViewModelPtr item = fixture.select(1);
        fixture.settle();
        PreviewHeaderView *header = fixture.view->header();
        QVERIFY(header);
        QVERIFY(header->appIcon());
        QCOMPARE(header->appIcon()->path(), desktopFile);
        QCOMPARE(header->appIcon()->toolTip(), AppIcon::plainToolTip(QStringLiteral("Text <b>Editor</b>")));
        QCOMPARE(header->appName()->text(), QStringLiteral("Text <b>Editor</b>"));
        QCOMPARE(header->subtitle()->text(), item->subtitle());
        QCOMPARE(header->age()->text(), QStringLiteral("3 hours ago"));
        // Twelve pastes take the plural form; the single paste below takes the singular.
        QCOMPARE(header->pasteCount()->text(), QStringLiteral("Pasted 12 times"));

        // No application: no icon and no name.
        fixture.select(0);
        fixture.settle();
        header = fixture.view->header();
        QVERIFY(!header->appIcon());
        QVERIFY(!header->appName());
        QCOMPARE(header->pasteCount()->text(), QStringLiteral("Pasted 1 time"));
        QCOMPARE(header->age()->text(), QStringLiteral("3 hours ago"));
    }

    void age_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("age");
        // Zero seconds reads as a future time. The rows show each age in the largest unit it
        // reaches at least once, rounded down: 10 days is one week, 70 days two months and 400
        // days one year.
        QTest::newRow("now") << qint64(0) << "en_US" << "in 0 seconds";
        QTest::newRow("seconds") << qint64(45) << "en_US" << "45 seconds ago";
        QTest::newRow("a minute") << qint64(61) << "en_US" << "1 minute ago";
        QTest::newRow("days") << qint64(2 * 86400 + 5) << "en_US" << "2 days ago";
        QTest::newRow("a week") << qint64(10 * 86400) << "en_US" << "1 week ago";
        QTest::newRow("months") << qint64(70 * 86400) << "en_US" << "2 months ago";
        QTest::newRow("a year") << qint64(400 * 86400) << "en_US" << "1 year ago";
        // A time after now reads forwards, as "in".
        QTest::newRow("ahead of the clock") << qint64(-300) << "en_US" << "in 5 minutes";
        QTest::newRow("German") << qint64(3 * 3600) << "de_DE" << "vor 3 Stunden";
    }

    void age()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, locale);
        QFETCH(QString, age);
        const AgeFormatter formatter({locale, "Europe/Berlin"});
        const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(formatter.string(now.addSecs(-secondsAgo), now), age);
    }

    void autoOpen_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("autoOpenImage");
        QTest::addColumn<bool>("autoOpenSnipwise");
        QTest::addColumn<bool>("historyVisible");
        QTest::addColumn<bool>("opens");

        for (bool snipwise : {false, true})
            QTest::addRow("image, snipwise %d", snipwise) << true << false << true << snipwise << true << true;
        QTest::newRow("image, image off") << true << false << false << true << true << false;
        for (bool image : {false, true})
            QTest::addRow("results, image %d", image) << false << true << image << true << true << true;
        QTest::newRow("results, snipwise off") << false << true << true << false << true << false;
        QTest::newRow("image with results, image off") << true << true << false << true << true << true;
        QTest::newRow("image with results, snipwise off") << true << true << true << false << true << true;
        QTest::newRow("history hidden") << true << true << true << true << false << false;
        QTest::newRow("plain text") << false << false << true << true << true << false;
    }

    void autoOpen()
    {
        QFETCH(bool, image);
        QFETCH(bool, results);
        QFETCH(bool, autoOpenImage);
        QFETCH(bool, autoOpenSnipwise);
        QFETCH(bool, historyVisible);
        QFETCH(bool, opens);
        Fixture fixture;
        // "#FF3300" is a colour the detector finds; "plain words" gives nothing.
        ItemData data = text(results ? QStringLiteral("#FF3300") : QStringLiteral("plain words"));
        // The PNG goes ahead of the text, so the entry is an image as well.
        if (image)
            data.prepend({PasteboardType::png, png()});
        fixture.build({fixture.entry(text("other"), 0), fixture.entry(data, 1)});
        fixture.history.settings.set(SettingsKeys::autoOpenImagePreview, autoOpenImage);
        fixture.history.settings.set(SettingsKeys::autoOpenSnipwise, autoOpenSnipwise);
        fixture.roles.appWindowVisible = historyVisible;
        // Entry 0 is the newer one, built from data.
        QCOMPARE(fixture.history.model->items().at(0)->isImage(), image);
        QCOMPARE(fixture.history.model->items().at(0)->snipwiseResults().empty(), !results);

        // Selecting the entry.
        fixture.select(1);
        fixture.roles.previewShows = 0;
        fixture.select(0);
        QCOMPARE(fixture.roles.previewShows > 0, opens);

        // Opening the history window: the selection is made while it is hidden, the
        // notification comes once it shows.
        fixture.roles.previewShows = 0;
        fixture.roles.appWindowVisible = false;
        fixture.select(1);
        fixture.select(0);
        QCOMPARE(fixture.roles.previewShows, 0);
        fixture.roles.appWindowVisible = historyVisible;
        // The activation re-evaluates the current selection now that the window shows.
        emit fixture.history.notifications.clipboardActivated();
        QCOMPARE(fixture.roles.previewShows > 0, opens);
    }

    void autoOpenNeedsASelection()
    {
        Fixture fixture;
        fixture.build({fixture.entry({{PasteboardType::png, png()}}, 0)});
        fixture.history.model->setSelectedItem(nullptr);
        fixture.roles.previewShows = 0;
        // With no selection, the activation opens nothing.
        emit fixture.history.notifications.clipboardActivated();
        QCOMPARE(fixture.roles.previewShows, 0);
        fixture.select(0);
        // Selecting the image entry under default settings asks for one showing. Clearing the
        // selection afterwards does not ask again.
        QCOMPARE(fixture.roles.previewShows, 1);
        fixture.history.model->setSelectedItem(nullptr);
        QCOMPARE(fixture.roles.previewShows, 1);
    }

    void copiesTheSelectedText()
    {
        Fixture fixture;
        fixture.build({fixture.entry(text("take only\u00A0this part"), 0)});
        QVERIFY(!fixture.view->copySelectedText()); // nothing shown
        fixture.visibility.setVisible(true);
        fixture.select(0);
        fixture.settle();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(!fixture.view->copySelectedText()); // nothing selected
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        SelectableTextView *text = fixture.view->content()->textView()->textView();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(14, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        QVERIFY(fixture.view->copySelectedText());
        // Only text/plain is offered, and the no-break space survives the copy.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("only\u00A0this"));
    }

    void scrollbarFollowsItsSetting()
    {
        Fixture fixture;
        fixture.build();
        QCOMPARE(fixture.view->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        fixture.history.settings.set(SettingsKeys::showPreviewPaneScrollbar, false);
        // The setting applies at once to the existing view, without a rebuild.
        QCOMPARE(fixture.view->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        fixture.history.settings.set(SettingsKeys::showPreviewPaneScrollbar, true);
        QCOMPARE(fixture.view->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // Horizontal scrolling stays off whatever the setting.
        QCOMPARE(fixture.view->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(tst_PreviewView)
#include "tst_previewview.moc"
