/*
 * Tests the General settings pane through a shared window fixture: clearing the clipboard history
 * behind a confirmation alert, the two update toggles, the launch-at-login toggle, and markdown
 * links in hint labels. Each test builds a fresh Fixture, seeds its fakes (history store, updater,
 * login item, alerts), builds and shows the window, then drives widgets with simulated clicks and
 * checks what the fakes recorded. The history test is table-driven. A numeric answer is scripted
 * into the fixture's alert fake. Any other answer makes the window use a real message box
 * presenter, and a hook acts on each box as it appears.
 */
#include "platform/qt/messageboxalertpresenter.h"
#include "settings/generalview.h"
#include "settings/hintlabel.h"
#include "support/linecapture.h"
#include "support/modalalert.h"
#include "support/settingswindowfixture.h"
#include "vocabulary/strings.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using SettingsWindowFixture::Fixture;

namespace {

void click(QAbstractButton *button)
{
    // Presses 6 pixels in from the left edge and halfway down, not at the widget centre that QTest
    // uses by default.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace

class TestGeneralView : public QObject
{
    Q_OBJECT

private slots:
    void clearingTheHistory_data();
    void clearingTheHistory();
    void updateTogglesSeededOnceThenWrite();
    void loginToggleFollowsTheLoginItem();
    void markdownLinksOpen();
};

// Each row pairs one way of answering the confirmation with its results: the count left, the
// HistoryCleared posts, the alert texts shown in order and the captured error lines.
void TestGeneralView::clearingTheHistory_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("answer");    // a scripted response, or a key or close on the real alert
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<int>("entriesAfter");  // in the store and in the list
    QTest::addColumn<int>("cleared");       // HistoryCleared posts, and with them the sound
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<QStringList>("lines");

    const QStringList three{"one", "two", "three"};
    const QString confirm = Strings::text("settings_clipboard_clear_history_alert_title");
    const QString failed = Strings::text("settings_clipboard_clear_history_failed_title");
    QTest::newRow("cancel") << three << "1001" << false << 3 << 0 << QStringList{confirm} << QStringList();
    QTest::newRow("escape") << three << "escape" << false << 3 << 0 << QStringList{confirm} << QStringList();
    // Return must not clear: the row expects all three entries to remain and no post.
    QTest::newRow("return") << three << "return" << false << 3 << 0 << QStringList{confirm} << QStringList();
    QTest::newRow("alert closed") << three << "close" << false << 3 << 0 << QStringList{confirm} << QStringList();
    QTest::newRow("clear") << three << "1000" << false << 0 << 1 << QStringList{confirm} << QStringList();
    QTest::newRow("clear by click") << three << "click Clear" << false << 0 << 1 << QStringList{confirm}
                                    << QStringList();
    // Clearing an already empty history still posts HistoryCleared once.
    QTest::newRow("clear an empty history") << QStringList() << "1000" << false << 0 << 1 << QStringList{confirm}
                                            << QStringList();
    // A failing store shows a second alert and logs one line joining the message with the store's
    // error text.
    QTest::newRow("clear fails") << three << "1000" << true << 3 << 0 << QStringList{confirm, failed}
                                 << QStringList{"could not delete all items: database is locked"};
}

void TestGeneralView::clearingTheHistory()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, answer);
    QFETCH(bool, storeFails);
    QFETCH(int, entriesAfter);
    QFETCH(int, cleared);
    QFETCH(QStringList, alerts);
    QFETCH(QStringList, lines);

    Fixture f;
    f.history.storeEntries(entries);
    // The model is dropped and rebuilt so the list starts from the seeded entries; the QTRY waits
    // until the results show them.
    f.history.model.reset();
    f.history.build();
    QTRY_COMPARE(f.history.resultTexts().size(), entries.size());
    if (storeFails)
        f.history.store->setFailureHook(
            [](const QString &op) { return op == "removeAll" ? QString("database is locked") : QString(); });

    bool scripted = false;
    // toInt sets scripted only for numeric answers: "1000" is scripted, while "escape" or "click
    // Clear" are acted on in a real box.
    const int response = answer.toInt(&scripted);
    MessageBoxAlertPresenter realAlerts(nullptr);
    QStringList shown;
    if (scripted) {
        f.alerts.scriptResponse(response);
    } else {
        whenAlertShown([&](QMessageBox *box) {
            shown << box->text();
            if (answer == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == "return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == "close")
                box->close();
            else
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == answer.section(u' ', 1))
                        button->click();
        });
    }
    // The real presenter is passed only for unscripted answers; otherwise the second argument is
    // null and the checks read the fixture's alerts.
    f.build(nullptr, scripted ? nullptr : &realAlerts);
    f.show("general");
    // The spy and the capture start after building, so only posts and lines caused by the click
    // are counted.
    QSignalSpy historyCleared(&f.history.notifications, &Notifications::historyCleared);
    LineCapture captured;

    click(f.find<QPushButton>("ClearHistoryButton"));
    auto *view = qobject_cast<GeneralView *>(f.window->paneContent("general"));
    // The click returns only after every alert has been answered, so the view must no longer be
    // showing one.
    QVERIFY(!view->isShowingAlert());

    if (scripted) {
        // The scripted presenter records specs instead of boxes, so their message texts are
        // gathered here to compare like the hooked path.
        for (const AlertSpec &alert : f.alerts.shownAlerts())
            shown << alert.messageText;
        const AlertSpec &confirmation = f.alerts.shownAlerts().first();
        QCOMPARE(confirmation.informativeText, Strings::text("settings_clipboard_clear_history_alert_message"));
        QCOMPARE(confirmation.buttons, (QStringList{Strings::text("clear_string"), Strings::text("cancel_string")}));
        // Index 1 is the second button, Cancel, in the list just checked.
        QCOMPARE(AlertPresenter::cancelIndex(confirmation), 1);
        if (storeFails)
            QVERIFY(f.alerts.shownAlerts().last().informativeText.contains("database is locked"));
    }
    QCOMPARE(shown, alerts);
    // The store, the model and the displayed results must agree; only the display is polled, since
    // it can update later.
    QCOMPARE(f.history.store->count(), entriesAfter);
    QCOMPARE(f.history.model->items().size(), entriesAfter);
    QTRY_COMPARE(f.history.resultTexts().size(), entriesAfter);
    QCOMPARE(historyCleared.count(), cleared);
    QCOMPARE(captured.linesStartingWith("could not delete"), lines);
    QVERIFY(f.window->isVisible());
}

// The two update toggles start from the updater when the pane is made and from
// then on only send what the user chooses.
void TestGeneralView::updateTogglesSeededOnceThenWrite()
{
    Fixture f;
    // Checks start off and downloads on, as the checks after showing confirm.
    f.updater.preset(false, true);
    f.build();
    // Seeding the toggles reads the updater without recording any call.
    QVERIFY(f.updater.calls().isEmpty());
    f.show("general");
    auto *checks = f.find<QCheckBox>("AutomaticChecksToggle");
    auto *downloads = f.find<QCheckBox>("AutomaticDownloadsToggle");
    QVERIFY(!checks->isChecked());
    QVERIFY(downloads->isChecked());
    QVERIFY(checks->isEnabled() && downloads->isEnabled());

    click(checks);
    click(checks);
    click(downloads);
    // Each click sends exactly one call carrying the new state: checks on, checks off, then
    // downloads off.
    QCOMPARE(f.updater.calls(), (QStringList{"automaticChecks true", "automaticChecks false", "automaticDownloads false"}));

    // Changed elsewhere: the toggles keep their own state.
    f.updater.preset(true, true);
    QVERIFY(f.window->close());
    f.show();
    // The earlier clicks left both off, and reopening does not reread the updater's new preset.
    QVERIFY(!checks->isChecked());
    QVERIFY(!downloads->isChecked());
}

void TestGeneralView::loginToggleFollowsTheLoginItem()
{
    Fixture f;
    f.build();
    f.show("general");
    auto *toggle = f.find<QCheckBox>("LaunchAtLoginToggle");
    QCOMPARE(toggle->text(), Strings::text("settings_launch_at_login_description"));
    QVERIFY(!toggle->isChecked());

    click(toggle);
    QVERIFY(f.loginItem.isEnabled());
    QVERIFY(toggle->isChecked());

    // A change that fails snaps back to the true state.
    f.loginItem.setFailure("could not write the entry");
    click(toggle);
    // The failed attempt to turn the item off leaves it enabled, and the box is set back to
    // checked.
    QVERIFY(f.loginItem.isEnabled());
    QVERIFY(toggle->isChecked());

    // Another view of the same login item (Getting Started) changes it.
    f.loginItem.setFailure({});
    const int calls = f.loginItem.setCalls();
    // Changing the item directly updates the toggle, and the call count rises by one only, so the
    // toggle's update does not write back.
    QVERIFY(f.loginItem.setEnabled(false));
    QVERIFY(!toggle->isChecked());
    QCOMPARE(f.loginItem.setCalls(), calls + 1);
}

void TestGeneralView::markdownLinksOpen()
{
    MemoryWorkspace workspace;
    // A markdown label with one link, opened through the workspace rather than a real browser.
    HintLabel hint("Read **the guide** at [our site](https://example.org/guide).", workspace);
    hint.setFixedWidth(300);
    hint.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hint));
    QCOMPARE(hint.textFormat(), Qt::MarkdownText);
    // The link is wherever the label shows the pointing hand.
    QPoint link(-1, -1);
    // The grid is scanned every 2 pixels until the cursor turns into a pointing hand, which marks
    // the link.
    for (int y = 0; y < hint.height() && link.x() < 0; y += 2) {
        for (int x = 0; x < hint.width() && link.x() < 0; x += 2) {
            QTest::mouseMove(&hint, QPoint(x, y));
            if (hint.cursor().shape() == Qt::PointingHandCursor)
                link = QPoint(x, y);
        }
    }
    QVERIFY(link.x() >= 0);
    QTest::mouseClick(&hint, Qt::LeftButton, {}, link);
    // The click must open exactly the linked URL, once.
    QCOMPARE(workspace.openedUrls(), (QList<QUrl>{QUrl("https://example.org/guide")}));
}

QTEST_MAIN(TestGeneralView)
#include "tst_generalview.moc"
