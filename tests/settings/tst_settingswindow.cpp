/*
 * Checks the settings window as a whole: its toolbar of five panes, which pane each opening shows,
 * how the window's size follows the selected pane, that closing only hides it, where it is placed,
 * that the colour scheme setting leaves its palette alone, that every text fits and is in the
 * strings table, and the hint colour. Each slot makes a fresh Fixture, calls build to create the
 * window and show, with or without a pane identifier, to open it. The fixture's find looks
 * children up by objectName, and its history member holds the settings store, backend and bridge
 * the window binds to.
 */
#include "platform/apppicker.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "settings/hintlabel.h"
#include "settings/ignoreview.h"
#include "settings/keybindingsview.h"
#include "settings/settingscontainer.h"
#include "settings/wrappingcheckbox.h"
#include "ui/imagecache.h"
#include "support/settingswindowfixture.h"
#include "vocabulary/strings.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

using SettingsWindowFixture::Fixture;

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void panesInToolbarOrder();
    void reopenRules_data();
    void reopenRules();
    void windowFollowsEachPane();
    void ignoreAndKeyBindingsViewsComeFromTheirFactories();
    void closingOnlyHidesAndKeepsState();
    void frameIsKeptAcrossOpenings();
    void firstOpeningIsCentred();
    void colourSchemeNeverRecoloursThisWindow();
    void noTextIsCut();
    void everyPaneTextIsInTheTable();
    void hintsFollowTheTextColour();
};

void TestSettingsWindow::panesInToolbarOrder()
{
    Fixture f;
    f.build();
    QCOMPARE(f.window->paneIdentifiers(),
             (QStringList{"general", "ignore", "search", "appearance", "keyBindings"}));

    const QStringList titles{Strings::text("settings_general_title"), Strings::text("settings_ignore_title"),
                             Strings::text("settings_search_title"), Strings::text("settings_appearance_title"),
                             Strings::text("settings_key_bindings_title")};
    const QStringList descriptions{"Gear", "Half-filled shield", "Magnifying Glass", "Paint Palette", "Keyboard"};
    QList<QAction *> actions;
    // Only checkable actions count as panes, so any other action on the toolbar is skipped here.
    for (QAction *action : f.window->toolBar()->actions()) {
        if (action->isCheckable())
            actions << action;
    }
    QCOMPARE(actions.size(), 5);
    int left = -1;
    // For each pane in identifier order, the action's objectName, title, icon, exclusive group,
    // accessible description and text-under-icon style are checked together.
    for (int i = 0; i < 5; ++i) {
        QAction *action = actions.at(i);
        QCOMPARE(action->objectName(), f.window->paneIdentifiers().at(i));
        QCOMPARE(action->text(), titles.at(i));
        QVERIFY2(!action->icon().isNull(), "the pane's symbol is in the resources");
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        QWidget *button = f.window->toolBar()->widgetForAction(action);
        QCOMPARE(button->accessibleName(), descriptions.at(i));
        QCOMPARE(qobject_cast<QToolButton *>(button)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Showing lays the toolbar out so the buttons have positions; each x must exceed the
        // previous one, and starting left at -1 lets a first button at 0 pass.
        f.show();
        QVERIFY(button->x() > left);
        left = button->x();
    }
    QVERIFY(!f.window->toolBar()->isMovable());
    QCOMPARE(f.window->paneContent("general")->metaObject()->className(), "GeneralView");
    QCOMPARE(f.window->paneContent("search")->metaObject()->className(), "SearchSettingsView");
    QCOMPARE(f.window->paneContent("appearance")->metaObject()->className(), "AppearanceView");
}

void TestSettingsWindow::reopenRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    // Each step is "open" with an optional pane, "click" and a toolbar button, "close", or
    // "ctrl+w"; shown is the pane expected after the last step.
    QTest::newRow("first opening") << QStringList{"open"} << "general";
    QTest::newRow("left on Search, reopened") << QStringList{"open search", "close", "open"} << "search";
    QTest::newRow("chosen in the toolbar, reopened") << QStringList{"open", "click search", "close", "open"} << "search";
    QTest::newRow("the preview's link, whatever was selected")
        << QStringList{"open search", "close", "open appearance"} << "appearance";
    QTest::newRow("the preview's link while open") << QStringList{"open search", "open appearance"} << "appearance";
    // An unknown identifier falls back to General, not to the Search pane left selected before.
    QTest::newRow("unknown pane") << QStringList{"open search", "close", "open nothing-like-it"} << "general";
    QTest::newRow("Ctrl+W closes, reopened")
        << QStringList{"open", "click appearance", "ctrl+w", "open"} << "appearance";
}

void TestSettingsWindow::reopenRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    Fixture f;
    f.build();
    for (const QString &step : steps) {
        // section(' ', 1) is the word after the first space, empty for a bare "open" or "close".
        const QString pane = step.section(u' ', 1);
        if (step.startsWith("open")) {
            // An empty word becomes nullopt, which is the reopening that keeps the last selected
            // pane.
            f.show(pane.isEmpty() ? std::nullopt : std::optional<QString>(pane));
        } else if (step.startsWith("click")) {
            QTest::mouseClick(f.find<QToolButton>(pane), Qt::LeftButton);
        } else if (step == "close") {
            QVERIFY(f.window->close());
        } else if (step == "ctrl+w") {
            // The shortcut only reaches the window once it is active, so activation is awaited
            // before the key press.
            f.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
            QTest::keyClick(f.window.get(), Qt::Key_W, Qt::ControlModifier);
            QVERIFY(!f.window->isVisible());
        }
    }
    // Whatever the steps, the window ends visible with exactly the shown pane's content visible
    // and its action checked, and the title is that action's text.
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->selectedPane(), shown);
    for (const QString &pane : f.window->paneIdentifiers()) {
        QCOMPARE(f.window->paneContent(pane)->isVisible(), pane == shown);
        QCOMPARE(f.find<QAction>(pane)->isChecked(), pane == shown);
    }
    QCOMPARE(f.window->windowTitle(), f.find<QAction>(shown)->text());
}

// One layout holds every pane and only the selected one is shown, so the window
// takes each pane's own size rather than the largest one's.
void TestSettingsWindow::windowFollowsEachPane()
{
    Fixture f;
    f.build();
    f.show();
    // General comes twice, after narrower panes, so the window must also grow back and not keep
    // the last width.
    const QList<QPair<QString, int>> widths{{"general", 500}, {"ignore", 480}, {"appearance", 490},
                                            {"general", 500}, {"keyBindings", 480}, {"search", 500}};
    QHash<QString, int> heights;
    int margins = -1;
    for (const auto &[pane, width] : widths) {
        QTest::mouseClick(f.find<QToolButton>(pane), Qt::LeftButton);
        QWidget *content = f.window->paneContent(pane);
        QCOMPARE(qobject_cast<SettingsContainer *>(content)->contentWidth(), width);
        QCOMPARE(content->width(), width);
        // The margins are taken from the first pane; every later pane must give the same
        // difference, which proves the window resizes to each pane's content width.
        if (margins < 0)
            margins = f.window->width() - width;
        QCOMPARE(f.window->width(), width + margins);
        heights[pane] = f.window->height();
    }
    QVERIFY(margins > 0 && margins < 80);
    // The placeholder pages are empty, the General pane the tallest.
    QVERIFY(heights["ignore"] < heights["search"]);
    // Search sits between the empty placeholder pages and General, the tallest.
    QVERIFY(heights["search"] < heights["general"]);
    QCOMPARE(heights["ignore"], heights["keyBindings"]);
}

// The container hands over only the two factories; each view is built once, with
// the window, and kept across closing and reopening.
void TestSettingsWindow::ignoreAndKeyBindingsViewsComeFromTheirFactories()
{
    // A picker that never chooses an app, enough to build the Ignore view.
    struct NoPicker : AppPicker
    {
        std::optional<QUrl> pick() override { return std::nullopt; }
    } picker;
    QtShortcutKeyReader keys;
    Fixture f;
    ImageCache icons(f.history.workspace);
    int ignoreViews = 0;
    int keyBindingsViews = 0;
    // Both factories must be set before build, which calls each of them; the counters record every
    // call.
    f.makeIgnoreView = [&] {
        ++ignoreViews;
        return new IgnoreView(f.history.settings, f.history.bridge, picker, icons);
    };
    f.makeKeyBindingsView = [&] {
        ++keyBindingsViews;
        return new KeyBindingsView(f.history.settings, f.history.hotKeys, keys, f.alerts);
    };
    f.build();
    QCOMPARE(ignoreViews, 1);
    QCOMPARE(keyBindingsViews, 1);

    f.show(QStringLiteral("ignore"));
    auto *ignore = qobject_cast<IgnoreView *>(f.window->paneContent(QStringLiteral("ignore")));
    QVERIFY(ignore);
    QVERIFY(ignore->isVisible());
    // The view keeps its own content width constant rather than one set by the window.
    QCOMPARE(ignore->width(), IgnoreView::contentWidth);
    QVERIFY(f.find<QCheckBox>("IgnoreSensitiveDataToggle"));

    QTest::mouseClick(f.find<QToolButton>("keyBindings"), Qt::LeftButton);
    auto *keyBindings = qobject_cast<KeyBindingsView *>(f.window->paneContent(QStringLiteral("keyBindings")));
    QVERIFY(keyBindings);
    QVERIFY(keyBindings->isVisible());
    QVERIFY(!ignore->isVisible());
    QCOMPARE(keyBindings->width(), KeyBindingsView::contentWidth);

    // Closing and reopening on Ignore gives back the same two view objects, and neither factory is
    // called again.
    QVERIFY(f.window->close());
    f.show(QStringLiteral("ignore"));
    QCOMPARE(f.window->paneContent(QStringLiteral("ignore")), ignore);
    QCOMPARE(f.window->paneContent(QStringLiteral("keyBindings")), keyBindings);
    QCOMPARE(ignoreViews, 1);
    QCOMPARE(keyBindingsViews, 1);
}

void TestSettingsWindow::closingOnlyHidesAndKeepsState()
{
    Fixture f;
    f.history.settings.set(SettingsKeys::showScrollbar, true);
    // The updater is preset before build; its two values seed the pane's update toggles.
    f.updater.preset(true, false);
    f.build();
    f.show("general");
    // A QPointer turns null if its widget is deleted, so it tells whether closing destroyed the
    // window.
    QPointer<QWidget> window = f.window.get();
    auto *downloads = f.find<QCheckBox>("AutomaticDownloadsToggle");
    QTest::mouseClick(downloads, Qt::LeftButton, {}, QPoint(4, downloads->height() / 2));
    QVERIFY(downloads->isChecked());
    QTest::mouseClick(f.find<QToolButton>("appearance"), Qt::LeftButton);

    QVERIFY(f.window->close());
    // Pending events are handled before the window's existence and attributes are checked.
    QApplication::processEvents();
    QVERIFY(window);
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->testAttribute(Qt::WA_DeleteOnClose));

    // Meanwhile another part of the program writes a bound key, and the updater changes.
    f.history.settings.set(SettingsKeys::showScrollbar, false);
    // Changed while the window is hidden; the reopened toggles must still show their earlier
    // state.
    f.updater.preset(false, false);
    f.show();
    // Reopened without a pane, the window shows the last selected one, and the bound check box
    // shows the write made while hidden.
    QCOMPARE(f.window->selectedPane(), "appearance");
    QVERIFY(!f.find<QCheckBox>("showScrollbar")->isChecked());
    // The update toggles are the pane's own state: seeded once, kept since.
    QVERIFY(f.find<QCheckBox>("AutomaticChecksToggle")->isChecked());
    QVERIFY(downloads->isChecked());
}

void TestSettingsWindow::frameIsKeptAcrossOpenings()
{
    Fixture f;
    f.build();
    f.show("general");
    const int generalHeight = f.window->height();
    // The move is followed by event processing so that pos reports the new place before closing.
    f.window->move(123, 77);
    QApplication::processEvents();
    const QPoint left = f.window->pos();
    QVERIFY(f.window->close());
    // Closing saves the frame under frameKey in the fixture's frames store, which the rebuilt
    // window reads.
    QVERIFY(f.frames.value(QString(SettingsWindow::frameKey)).has_value());

    // The next start: a new window over the same frame store, opened on a shorter pane.
    f.window.reset();
    // Only the position comes from the stored frame; the size is the new pane's own size hint,
    // shorter than General's.
    f.build();
    f.show("search");
    QCOMPARE(f.window->pos(), left);
    QVERIFY(f.window->height() < generalHeight);
    QCOMPARE(f.window->size(), f.window->sizeHint());
}

void TestSettingsWindow::firstOpeningIsCentred()
{
    Fixture f;
    f.build();
    f.show();
    const QRect screen = f.window->screen()->availableGeometry();
    // Within the window frame's margins, which are unknown before the first show.
    const QPoint off = f.window->geometry().center() - screen.center();
    // A tolerance of four pixels per axis; the failure message prints the offset.
    QVERIFY2(qAbs(off.x()) <= 4 && qAbs(off.y()) <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
}

// The colour scheme is for the history and preview windows: choosing one in the
// Appearance pane stores it and changes nothing here or application-wide.
void TestSettingsWindow::colourSchemeNeverRecoloursThisWindow()
{
    Fixture f;
    f.build();
    f.show("appearance");
    // Palettes are captured before any choice so that each pass compares against the untouched
    // state.
    const QPalette application = QApplication::palette();
    const QColor window = f.window->palette().color(QPalette::Window);
    const QColor text = f.window->palette().color(QPalette::WindowText);
    auto *picker = f.find<QComboBox>("ColorSchemePicker");
    // Index 0 to 2, back to 1, then 2 again: changes in both directions, each storing a scheme.
    for (const int choice : {2, 1, 2}) {
        picker->setFocus();
        QTest::keyClick(picker, choice > picker->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        while (picker->currentIndex() != choice)
            QTest::keyClick(picker, choice > picker->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
        QCOMPARE(f.history.settings.get(SettingsKeys::selectedColorScheme).has_value(), true);
        QCOMPARE(f.window->palette().color(QPalette::Window), window);
        QCOMPARE(f.window->palette().color(QPalette::WindowText), text);
        QCOMPARE(QApplication::palette(), application);
        // WA_SetPalette unset means no palette was ever set explicitly on the window.
        QVERIFY(!f.window->testAttribute(Qt::WA_SetPalette));
    }
}

// Every text wraps to the lines it needs: no check box, hint or title is cut.
void TestSettingsWindow::noTextIsCut()
{
    Fixture f;
    f.build();
    // Only the three panes the window builds itself are checked.
    for (const QString pane : {"general", "search", "appearance"}) {
        f.show(pane);
        QWidget *content = f.window->paneContent(pane);
        for (WrappingCheckBox *box : content->findChildren<WrappingCheckBox *>()) {
            // A check box must be at least as tall as its text needs at its width, and its right
            // edge must stay inside the content.
            QVERIFY2(box->height() >= box->heightForWidth(box->width()), qPrintable(box->text()));
            QVERIFY2(box->geometry().right() < content->width(), qPrintable(box->text()));
        }
        for (QLabel *label : content->findChildren<QLabel *>()) {
            // Wrapping labels are checked by height for their width, the others by their full
            // hinted width.
            if (label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            else
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            // The edge check applies only to labels placed directly in the content, as nested
            // labels have geometry relative to their own parent.
            QVERIFY2(label->geometry().right() < content->width() || label->parentWidget() != content,
                     qPrintable(label->text()));
        }
    }
}

// The texts of all five panes, the Ignore and Key Bindings panes' too, in the order declared.
void TestSettingsWindow::everyPaneTextIsInTheTable()
{
    // Keys per pane in the order declared; each is looked up in the strings table below.
    static const char *const general[] = {
        "settings_general_title", "settings_clipboard_size_title", "settings_clipboard_size_description",
        "number_1000_string", "number_500_string", "number_200_string", "number_50_string", "number_10_string",
        "clipboard_on_paste_title", "clipboard_on_paste_to_app_title", "clipboard_on_paste_to_app_hint",
        "clipboard_on_paste_to_clipboard_title", "clipboard_on_paste_to_clipboard_hint",
        "settings_clipboard_clear_history_button", "settings_clipboard_clear_history_hint",
        "settings_clipboard_clear_history_alert_title", "settings_clipboard_clear_history_alert_message",
        "cancel_string", "clear_string", "settings_startup_title", "settings_launch_at_login_description",
        "settings_toggle_getting_started_message", "settings_toggle_getting_started_hint", "settings_update_title",
        "settings_updates_check_automatically_toggle", "settings_updates_download_automatically_toggle",
        "settings_general_clipboard_title", "settings_paste_without_formatting_description",
        "settings_paste_without_formatting_message", "settings_persist_history_title",
        "settings_persist_history_description", "sound_effects_title", "sound_effects_volume_title"};
    static const char *const ignore[] = {"settings_ignore_title", "settings_ignore_sensitive_title",
                                         "settings_ignore_sensitive_description", "settings_ignore_images_title",
                                         "settings_ignore_apps_title"};
    static const char *const appearance[] = {
        "settings_appearance_title", "settings_appearance_clipboard_title", "status_bar_title",
        "status_bar_animate_on_copy_toggle", "settings_appearance_color_scheme_title",
        "settings_appearance_color_scheme_system", "settings_appearance_color_scheme_light",
        "settings_appearance_color_scheme_dark", "settings_clipboard_truncation_mode_title",
        "settings_clipboard_truncation_mode_description", "settings_clipboard_truncation_mode_head",
        "settings_clipboard_truncation_mode_middle", "settings_clipboard_truncation_mode_tail",
        "settings_display_source_app_icon_description", "settings_display_keyboard_shortcuts_description",
        "settings_display_scrollbar_description", "settings_display_content_type_indicators",
        "settings_display_color_indicator_toggle", "settings_auto_expand_image_preview",
        "settings_auto_expand_snip_wise_preview", "preview_title", "preview_hide_large_text_title",
        "preview_hide_large_text_hint", "settings_preview_display_scrollbar_toggle"};
    static const char *const keyBindings[] = {
        "settings_key_bindings_title", "settings_show_clipboard_text", "settings_show_clipboard_description",
        "settings_enable_quick_paste_title", "settings_enable_quick_paste_description", "settings_quick_paste_item_1",
        "settings_quick_paste_item_2", "settings_quick_paste_item_3", "restore_defaults_button",
        "restore_defaults_alert_title", "restore_defaults_alert_msg", "restore_string"};
    static const char *const search[] = {
        "settings_search_title", "settings_search_mode_title", "settings_search_debounce_title",
        "settings_search_debounce_min_value", "settings_search_debounce_max_value",
        "settings_search_debounce_description", "settings_case_sensitive_description", "settings_case_sensitive_hint",
        "settings_regex_description", "settings_regex_hint", "settings_serach_include_app_msg",
        "settings_serach_include_app_description"};
    // The total of 86 pins the lists, so a key dropped from any of them fails here.
    QCOMPARE(std::size(general) + std::size(ignore) + std::size(appearance) + std::size(keyBindings) + std::size(search),
             size_t(86));
    QStringList missing;
    for (const auto &keys : {std::vector<const char *>(std::begin(general), std::end(general)),
                             std::vector<const char *>(std::begin(ignore), std::end(ignore)),
                             std::vector<const char *>(std::begin(appearance), std::end(appearance)),
                             std::vector<const char *>(std::begin(keyBindings), std::end(keyBindings)),
                             std::vector<const char *>(std::begin(search), std::end(search))}) {
        for (const char *key : keys) {
            // A key counts as missing when the lookup gives back the key itself or an empty text.
            if (Strings::text(key) == QLatin1String(key) || Strings::text(key).isEmpty())
                missing << key;
        }
    }
    // All missing keys are reported together in one message.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

// Hints are the text colour at half strength, also under a palette that sets its
// text colour alone (its placeholder colour then belongs to another scheme).
void TestSettingsWindow::hintsFollowTheTextColour()
{
    QWidget parent;
    // The hint is owned by the stack parent, so it goes when parent goes.
    auto *hint = new HintLabel("A hint", HintLabel::Format::plain, &parent);
    // The colour is read anew on each call, so it reflects palette changes that reach the hint
    // from its parent.
    const auto hintColour = [hint] { return hint->palette().color(hint->foregroundRole()); };
    QColor text = parent.palette().color(QPalette::WindowText);
    // Same colour as the text, at half its alpha.
    QCOMPARE(hintColour().rgb(), text.rgb());
    QVERIFY(qAbs(hintColour().alphaF() - text.alphaF() / 2) < 0.01);

    QPalette light = parent.palette();
    // Only WindowText is set; the opaque grey must come back with alpha 0.5, whatever the
    // palette's other roles hold.
    light.setColor(QPalette::WindowText, QColor(250, 250, 250));
    parent.setPalette(light);
    QCOMPARE(hintColour().rgb(), QColor(250, 250, 250).rgb());
    QVERIFY(qAbs(hintColour().alphaF() - 0.5) < 0.01);
    // Hints also use a smaller font than their parent.
    QVERIFY(hint->font().pointSizeF() < parent.font().pointSizeF());
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
