// The history window as the user meets it: AppView on the memory layer with the real
// recognisers, keys sent to its QWindow through the Qt key monitor, views found by
// their identifiers.

#include "support/historywindowrig.h"
#include "support/temporaryxdgdata.h"

#include "history/clipboarditemdelegate.h"
#include "history/clipboardlistmodel.h"
#include "history/clipboardview.h"
#include "history/searchbarview.h"
#include "ui/iconbutton.h"
#include "ui/palettes.h"
#include "ui/symbolview.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

using HistoryFixture::WindowRig;

namespace {

// Views are looked up by their object names under rig.view.
QListView *listOf(WindowRig &rig)
{
    return rig.view->findChild<QListView *>(QStringLiteral("ClipboardList"));
}

QLabel *emptyStateOf(WindowRig &rig)
{
    return rig.view->findChild<QLabel *>(QStringLiteral("EmptyStateView"));
}

QLineEdit *fieldOf(WindowRig &rig)
{
    return rig.view->findChild<QLineEdit *>(QStringLiteral("SearchTextField"));
}

// The selection is read from the list model's selected id, not from the QListView's selection
// model.
int selectedRow(WindowRig &rig)
{
    const ClipboardListModel *model = rig.view->clipboardView()->model();
    return model->rowOf(model->selectedId());
}

// A row counts as fully visible only if its whole rect lies inside the viewport, so a row half
// scrolled out fails.
bool rowFullyVisible(QListView *list, int row)
{
    return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
}

// The bold parts of a row's line, as text.
QStringList boldParts(const HighlightedText::Line &line)
{
    QStringList parts;
    for (const HighlightedText::Run &run : line.runs) {
        if (run.style == HighlightedText::Style::bold)
            parts << line.text.mid(line.boundaries.at(run.from),
                                   line.boundaries.at(run.from + run.length) - line.boundaries.at(run.from));
    }
    return parts;
}

// The texts are "entry number 0" to "entry number count-1". Later tests rely on the newest one
// being row 0: with five entries, row 3 is "entry number 1".
void storeTexts(WindowRig &rig, int count)
{
    for (int i = 0; i < count; ++i)
        rig.storeText(QStringLiteral("entry number %1").arg(i));
}

} // namespace

class tst_HistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    // The fixed style and light palette make row heights and pixel colours predictable. The
    // colour-scheme test also compares against Palettes::light.
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(Palettes::light());
    }

    // The empty state is tied to an empty history, not to an empty result list.
    void emptyStateOnlyForAnEmptyHistory()
    {
        WindowRig empty;
        empty.build();
        QVERIFY(empty.show());
        QVERIFY(emptyStateOf(empty)->isVisible());
        QCOMPARE(emptyStateOf(empty)->text(), Strings::text("empty_space_text"));
        QCOMPARE(emptyStateOf(empty)->textFormat(), Qt::PlainText);
        // Every wrapped line has room.
        QVERIFY(emptyStateOf(empty)->height() >= emptyStateOf(empty)->heightForWidth(emptyStateOf(empty)->width()));
        QVERIFY(!listOf(empty)->isVisible());
        QVERIFY(fieldOf(empty)->isVisible()); // the search row stays above it

        WindowRig rig;
        rig.storeText(QStringLiteral("only entry"));
        rig.build();
        QVERIFY(rig.show());
        QVERIFY(listOf(rig)->isVisible());
        QVERIFY(!emptyStateOf(rig)->isVisible());
        // A search that finds nothing shows an empty list, not the empty state.
        QVERIFY(rig.search(QStringLiteral("no such words")));
        QCOMPARE(listOf(rig)->model()->rowCount(), 0);
        QVERIFY(listOf(rig)->isVisible());
        QVERIFY(!emptyStateOf(rig)->isVisible());
        // Clearing the term brings back the single entry, so Ctrl+Backspace has a selected row to
        // delete.
        QVERIFY(rig.search(QString()));

        // Deleting the last entry with Ctrl+Backspace leaves the empty state.
        QTest::keyClick(rig.view->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
        // QTRY_VERIFY keeps the event loop running, so the deletion and the view's switch may
        // arrive later.
        QTRY_VERIFY(rig.model->items().isEmpty());
        QTRY_VERIFY(emptyStateOf(rig)->isVisible());
    }

    void scrollBarFollowsTheSetting()
    {
        WindowRig rig;
        storeTexts(rig, 3);
        rig.build();
        QListView *list = listOf(rig);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The setting takes effect on the live list without rebuilding the window.
        rig.settings.set(SettingsKeys::showScrollbar, false);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        rig.settings.set(SettingsKeys::showScrollbar, true);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Rows are 42 pixels high and span the viewport's width, matching the horizontal bar that
        // is always off.
        QCOMPARE(list->visualRect(list->model()->index(2, 0)).height(), 42);
        QCOMPARE(list->visualRect(list->model()->index(2, 0)).width(), list->viewport()->width());
        // The list never takes the caret from the search field.
        QCOMPARE(list->focusPolicy(), Qt::NoFocus);
    }

    void selectionIsKeptInView()
    {
        WindowRig rig;
        storeTexts(rig, 40);
        rig.build();
        QVERIFY(rig.show());
        QListView *list = listOf(rig);
        QCOMPARE(selectedRow(rig), 0);
        // Forty 42-pixel rows overflow the window, so twenty Down presses force the list to
        // scroll. Each step must show its row whole.
        for (int expected = 1; expected <= 20; ++expected) {
            QTest::keyClick(rig.view->windowHandle(), Qt::Key_Down);
            QTRY_COMPARE(selectedRow(rig), expected);
            QVERIFY2(rowFullyVisible(list, expected), qPrintable(QString::number(expected)));
        }
        QVERIFY(list->verticalScrollBar()->value() > 0);

        // Scrolled away by hand, then the same entry selected again: no scrolling.
        list->verticalScrollBar()->setValue(0);
        // Selecting the same entry again must not scroll back to it.
        rig.model->setSelectedItem(rig.model->selectedItem());
        // A delivery that keeps the selection.
        QVERIFY(rig.deliveryAfter([&] { rig.model->refreshFilteredItems(); }));
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QVERIFY(!rowFullyVisible(list, 20));

        // Up from the first row wraps to the last, which comes into view.
        rig.model->selectFirstItem();
        QTest::keyClick(rig.view->windowHandle(), Qt::Key_Up);
        QTRY_COMPARE(selectedRow(rig), 39);
        QVERIFY(rowFullyVisible(list, 39));
    }

    void ctrlPTogglesThePreview()
    {
        WindowRig rig;
        storeTexts(rig, 2);
        rig.build();
        QVERIFY(rig.show());
        // The window takes Ctrl+P as a shortcut, so the search field receives no "p".
        QTest::keyClick(rig.view->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(rig.previewToggle.toggles, 1);
        QCOMPARE(fieldOf(rig)->text(), QString()); // no "p" typed
        auto *button = rig.view->findChild<IconButton *>(QStringLiteral("TogglePreviewButton"));
        QVERIFY(button);
        // The button takes no focus, so clicking it leaves the caret in the search field, as
        // checked after the third toggle.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->toolTip().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.previewToggle.toggles, 2);
        QTest::keyClick(rig.view->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(rig.previewToggle.toggles, 3);
        QVERIFY(fieldOf(rig)->hasFocus());
    }

    void typingAfterShowSearches()
    {
        WindowRig rig;
        rig.storeText(QStringLiteral("apple pie"));
        rig.storeText(QStringLiteral("banana bread"));
        rig.build();
        QVERIFY(rig.show());
        QVERIFY(fieldOf(rig)->hasFocus());
        // QByteArray from the literal holds five characters, one key click each.
        for (char c : QByteArray("bread"))
            QTest::keyClick(rig.view->windowHandle(), c);
        QCOMPARE(fieldOf(rig)->text(), QStringLiteral("bread"));
        // The field's text reaches the search term at once, while the filtered results arrive
        // later through waitForResults.
        QCOMPARE(rig.search_.searchTerm(), QStringLiteral("bread"));
        QVERIFY(rig.waitForResults());
        QCOMPARE(listOf(rig)->model()->rowCount(), 1);

        // The window manager's reset of the term clears the field.
        rig.search_.setSearchTerm(QString());
        QCOMPARE(fieldOf(rig)->text(), QString());

        // Shown again: the caret is back in the field, the incognito icon read again.
        // Meanwhile the user works in another window.
        rig.view->hide();
        QWidget elsewhere;
        auto *other = new QLineEdit(&elsewhere);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        other->setFocus();
        rig.settings.set(SettingsKeys::isIncognitoMode, true);
        rig.view->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.view.get()));
        QTRY_VERIFY(fieldOf(rig)->hasFocus());
        QVERIFY(rig.view->searchBar()->searchIcon()->isImage());
        QCOMPARE(rig.view->searchBar()->searchIcon()->name(), QStringLiteral("IncognitoIcon"));
    }

    // Return typed right behind the term, before its wait is over, pastes the first
    // entry that matches what was typed.
    void returnRightAfterTypingPastesTheMatch()
    {
        WindowRig rig;
        rig.storeText(QStringLiteral("apple pie"));
        rig.storeText(QStringLiteral("banana bread"));
        rig.build();
        QVERIFY(rig.show());
        // The newest entry, "banana bread", is selected before any typing.
        QCOMPARE(rig.model->selectedItem()->text(), QStringLiteral("banana bread"));
        for (char c : QByteArray("apple"))
            QTest::keyClick(rig.view->windowHandle(), c);
        // Return comes before the results for "apple" are delivered. The pasted entry must still
        // be "apple pie", not the selection shown at that moment.
        QTest::keyClick(rig.view->windowHandle(), Qt::Key_Return);
        QTRY_COMPARE(rig.clipboard.copies.size(), 1);
        QCOMPARE(HistoryFixture::textOf(rig.clipboard.copies.at(0).item), QStringLiteral("apple pie"));
        QCOMPARE(fieldOf(rig)->text(), QStringLiteral("apple")); // Return never reaches the field
    }

    // The list announces its first paint after its rows changed, with the rows it
    // showed; a repaint, or a search that gives the same rows, says nothing more.
    void paintOfNewResultsIsAnnounced()
    {
        WindowRig rig;
        // A history size of 20 keeps all twelve stored entries.
        rig.settings.set(SettingsKeys::historySize, 20);
        storeTexts(rig, 12);
        rig.build();
        QVERIFY(rig.show());
        QSignalSpy painted(rig.view->clipboardView(), &ClipboardView::resultsPainted);
        QVERIFY(rig.search(QStringLiteral("number 1")));
        QTRY_COMPARE(painted.size(), 1);
        // Of "entry number 0" to "entry number 11", the term "number 1" matches 1, 10 and 11.
        QCOMPARE(painted.at(0).at(0).toInt(), 3); // 1, 10 and 11

        // Neither a plain repaint nor a delivery of identical rows may emit the signal again.
        listOf(rig)->viewport()->repaint();
        QVERIFY(rig.deliveryAfter([&] { rig.model->refreshFilteredItems(); })); // the same rows again
        listOf(rig)->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(painted.size(), 1);

        // A row that leaves, then a search that finds nothing.
        QVERIFY(rig.deliveryAfter([&] { rig.model->deleteSelectedItem(); }));
        QTRY_COMPARE(painted.size(), 2);
        QCOMPARE(painted.at(1).at(0).toInt(), 2);
        // An empty result still counts as new rows and is announced with 0.
        QVERIFY(rig.search(QStringLiteral("no such words")));
        QTRY_COMPARE(painted.size(), 3);
        QCOMPARE(painted.at(2).at(0).toInt(), 0);
    }

    // The four row settings and the truncation mode take effect in the open list.
    void rowSettingsApplyAtOnce()
    {
        WindowRig rig;
        // The source is a desktop file path that does not exist; both entries name it.
        const QUrl app = QUrl::fromLocalFile(QStringLiteral("/nowhere/org.example.Editor.desktop"));
        rig.storeText(QStringLiteral("#3D7BF4"), app);
        rig.storeText(QStringLiteral("start ") + QString(300, u'm') + QStringLiteral(" end"), app);
        rig.build();
        QVERIFY(rig.show());
        ClipboardView *view = rig.view->clipboardView();
        ClipboardItemDelegate *delegate = view->delegate();
        QListView *list = listOf(rig);
        // layoutFor computes the row's parts from its visual rect and the list font. Calling it
        // after each settings change shows the live effect.
        const auto layoutOf = [&](int row) {
            return delegate->layoutFor(row, list->visualRect(list->model()->index(row, 0)), list->font());
        };
        const auto identifiers = [&](int row) {
            return list->model()->index(row, 0).data(ClipboardListModel::IdentifiersRole).toStringList();
        };
        // Row 0 is the long text, stored last. As the selected row, it also carries the ReturnKey
        // identifier.
        QCOMPARE(identifiers(0), (QStringList{"ClipboardItemText", "ReturnKey"}));
        QVERIFY(!layoutOf(1).icon.isEmpty());
        // Row 1 is the colour text, so it gets a swatch, and its shortcut hint names the second
        // row.
        QCOMPARE(layoutOf(1).hintText, QStringLiteral("Ctrl+2"));
        QVERIFY(!layoutOf(1).swatch.isEmpty());
        QCOMPARE(layoutOf(1).badges.size(), 1);

        rig.settings.set(SettingsKeys::showKeyboardShortcuts, false);
        QCOMPARE(identifiers(0), QStringList{"ClipboardItemText"});
        QVERIFY(layoutOf(1).hintText.isEmpty());
        rig.settings.set(SettingsKeys::showSourceAppIcon, false);
        QVERIFY(layoutOf(1).icon.isEmpty());
        rig.settings.set(SettingsKeys::showColorIndicator, false);
        QVERIFY(layoutOf(1).swatch.isEmpty());
        rig.settings.set(SettingsKeys::showContentTypeIndicators, false);
        QVERIFY(layoutOf(1).badges.isEmpty());

        // The text width is taken after all indicators are off. shown() builds the line again on
        // each call, so it follows the truncation mode.
        const int width = layoutOf(0).text.width();
        const auto shown = [&] { return delegate->lineFor(0, width, list->font()).text; };
        // With the starting truncation mode, both ends stay and the cut falls in the middle.
        QVERIFY(shown().startsWith(QStringLiteral("start mmm")) && shown().endsWith(QStringLiteral("mm end")));
        rig.settings.set(SettingsKeys::truncationMode, TruncationMode::head);
        QVERIFY(shown().startsWith(QStringLiteral("…")) && shown().endsWith(QStringLiteral("mm end")));
        rig.settings.set(SettingsKeys::truncationMode, TruncationMode::tail);
        QVERIFY(shown().startsWith(QStringLiteral("start mmm")) && shown().endsWith(QStringLiteral("…")));

        // Holding Option names the paste mode on text rows.
        rig.model->setOptionPressed(true);
        QVERIFY(identifiers(0).contains(QStringLiteral("PasteWithoutFormattingText")));
        // Always pasting without formatting inverts what holding Option names.
        rig.settings.set(SettingsKeys::alwaysPasteWithoutFormatting, true);
        QVERIFY(identifiers(0).contains(QStringLiteral("PasteWithFormattingText")));
        rig.model->setOptionPressed(false);
        // With Option released, no identifier names a paste mode.
        QVERIFY(identifiers(0).filter(QStringLiteral("Paste")).isEmpty());
    }

    // A real search over accented and emoji texts highlights whole characters.
    void matchHighlightsWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("bold");
        QTest::newRow("precomposed accent") << QStringLiteral("un café noir") << QStringLiteral("café")
                                            << QStringLiteral("café");
        // The term matches only the base letter, but the bold run covers the whole grapheme,
        // including the combining accent.
        QTest::newRow("letter of a combining accent") << QStringLiteral("e\u0301x and more") << QStringLiteral("e")
                                                      << QStringLiteral("e\u0301");
        // The term lacks the skin-tone modifier, yet the bold part is the whole emoji with its
        // modifier.
        QTest::newRow("emoji without its skin tone") << QStringLiteral("ok 👍🏽 thanks") << QStringLiteral("👍")
                                                     << QStringLiteral("👍🏽");
        // The emoji takes four UTF-16 units but one character, so the match after it must still
        // land on "ab".
        QTest::newRow("after an emoji") << QStringLiteral("👍🏽ab") << QStringLiteral("ab") << QStringLiteral("ab");
    }
    void matchHighlightsWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, bold);
        WindowRig rig(false);
        rig.storeText(text);
        rig.build();
        QVERIFY(rig.show());
        QVERIFY(rig.search(term));
        QCOMPARE(listOf(rig)->model()->rowCount(), 1);
        // Five hundred pixels leave the short text uncut, so only the match decides the bold
        // parts.
        const HighlightedText::Line line = rig.view->clipboardView()->delegate()->lineFor(0, 500, listOf(rig)->font());
        QCOMPARE(boldParts(line), QStringList{bold});
    }

    void clicks()
    {
        WindowRig rig;
        storeTexts(rig, 5);
        rig.build();
        QVERIFY(rig.show());
        QListView *list = listOf(rig);
        const auto centreOf = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };

        // A single click selects without pasting and leaves focus in the search field.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(2));
        QCOMPARE(selectedRow(rig), 2);
        QVERIFY(fieldOf(rig)->hasFocus());
        QVERIFY(rig.clipboard.copies.isEmpty());

        // A double click on another row selects it and pastes it, as the Option state says.
        rig.model->setOptionPressed(true);
        // As a window system delivers it: press, release, press, double click, release.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(selectedRow(rig), 3); // the first click selected
        QVERIFY(rig.clipboard.copies.isEmpty());
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(selectedRow(rig), 3);
        QCOMPARE(rig.clipboard.copies.size(), 1);
        // With five entries stored newest first, row 3 is "entry number 1".
        QCOMPARE(HistoryFixture::textOf(rig.clipboard.copies.at(0).item), QStringLiteral("entry number 1"));
        QCOMPARE(rig.clipboard.copies.at(0).plain, true);
        QCOMPARE(rig.clipboard.pasteCalls, 1);

        // A row still drawn for an entry trimmed meanwhile: selecting or pasting it does nothing.
        const ClipboardItemViewModelPtr stale = rig.view->clipboardView()->model()->resultAt(4).item;
        rig.settings.set(SettingsKeys::historySize, 4);
        // Inside the lambda, the view still shows the old results. Selecting or pasting the
        // trimmed item must leave the selection on row 3 and the copies at one.
        QVERIFY(rig.deliveryAfter([&] {
            rig.model->trimHistory();
            QCOMPARE(rig.view->clipboardView()->model()->resultAt(4).item, stale); // not redrawn yet
            rig.view->clipboardView()->selectItem(stale);
            rig.view->clipboardView()->pasteItem(stale);
            QCOMPARE(selectedRow(rig), 3);
            QCOMPARE(rig.clipboard.copies.size(), 1);
        }));
        // Once delivered, the list drops the trimmed row.
        QCOMPARE(list->model()->rowCount(), 4);
    }

    // The history window takes the chosen scheme; a plain window beside it does not.
    void colourSchemeRecoloursTheHistoryWindow()
    {
        WindowRig rig;
        storeTexts(rig, 2);
        rig.build();
        QVERIFY(rig.show());
        QWidget plain;
        plain.show();
        // Only the history window's palette follows the setting. The plain widget keeps the
        // application palette.
        const auto windowColor = [](const QWidget *w) { return w->palette().color(QPalette::Window); };
        const QColor light = Palettes::light().color(QPalette::Window);
        const QColor dark = Palettes::dark().color(QPalette::Window);
        QCOMPARE(windowColor(rig.view.get()), light);

        rig.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        QCOMPARE(windowColor(rig.view.get()), dark);
        QCOMPARE(windowColor(listOf(rig)), dark);
        QCOMPARE(fieldOf(rig)->palette().color(QPalette::Text), Palettes::dark().color(QPalette::Text));
        // Its own transparent background survives the scheme.
        QCOMPARE(fieldOf(rig)->palette().color(QPalette::Base).alpha(), 0);
        QCOMPARE(windowColor(&plain), light);

        rig.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light));
        QCOMPARE(windowColor(rig.view.get()), light);

        // None: the application's palette, whatever the desktop prefers.
        rig.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark));
        rig.settings.set(SettingsKeys::selectedColorScheme, std::optional<ColorScheme>());
        QCOMPARE(windowColor(rig.view.get()), light);
        // With no scheme chosen, the window follows changes to the application palette.
        // QTRY_COMPARE waits for them to propagate.
        QApplication::setPalette(Palettes::dark());
        QTRY_COMPARE(windowColor(rig.view.get()), dark);
        QApplication::setPalette(Palettes::light());
        QTRY_COMPARE(windowColor(rig.view.get()), light);
    }

    // Another program's name shows as written in the icon's tooltip; badges explain themselves.
    void toolTipsShowNamesAsWritten()
    {
        // A temporary XDG data directory holds a desktop entry whose Name looks like HTML.
        TemporaryXdgData xdg;
        const QString entry = TemporaryXdgData::writeFile(
            xdg.homeApplications() + QStringLiteral("/org.example.Tricky.desktop"),
            "[Desktop Entry]\nType=Application\nName=<img src=x> <b>Tricky</b>\nExec=true\n");
        WindowRig rig;
        rig.storeFile(QStringLiteral("/tmp/notes.txt"), QUrl::fromLocalFile(entry));
        rig.build();
        QVERIFY(rig.show());
        QListView *list = listOf(rig);
        const QRect rowRect = list->visualRect(list->model()->index(0, 0));
        const ClipboardItemLayout layout = rig.view->clipboardView()->delegate()->layoutFor(0, rowRect, list->font());
        // A tooltip help event is sent to the viewport at the point, and the text QToolTip then
        // shows is read back, or empty if none is visible.
        const auto tipAt = [&](const QPoint &point) {
            QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
            QCoreApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // The tooltip is parsed as rich text. Its plain text must show the name's tags literally,
        // so they were not interpreted.
        QTextDocument shown;
        shown.setHtml(tipAt(layout.icon.center()));
        QCOMPARE(shown.toPlainText(), QStringLiteral("<img src=x> <b>Tricky</b>"));
        QCOMPARE(layout.badges.size(), 1);
        // A file entry's single badge explains itself with the file type string.
        shown.setHtml(tipAt(layout.badges.at(0).rect.center()));
        QCOMPARE(shown.toPlainText(), Strings::text("file_string"));
        QToolTip::hideText();
    }

    // Pixels: the selected row is drawn on the highlight colour, the others on the backdrop.
    void selectedRowIsHighlighted()
    {
        WindowRig rig;
        storeTexts(rig, 3);
        rig.build();
        QVERIFY(rig.show());
        QListView *list = listOf(rig);
        // The viewport is rendered to an image, and row 0, selected at start, is sampled near its
        // right edge at mid-height.
        const QImage shot = list->viewport()->grab().toImage();
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect second = list->visualRect(list->model()->index(1, 0));
        const QColor highlight = Palettes::highlightColor(list->palette());
        QCOMPARE(QColor(shot.pixel(first.right() - 2, first.center().y())).rgb(), highlight.rgb());
        QVERIFY(QColor(shot.pixel(second.right() - 2, second.center().y())).rgb() != highlight.rgb());
    }
};

QTEST_MAIN(tst_HistoryWindow)
#include "tst_historywindow.moc"
