/*
 * Tests AppPickerDialog against a throwaway XDG data tree that init fills with desktop entries
 * before each test and cleanup removes afterwards. Each test builds a DesktopEntryIndex, hands it
 * to a dialog and calls refresh before reading the list. It then drives the dialog through the
 * filter field, key presses, mouse clicks or a native Escape, and checks the shown names, the
 * current row, chosenUrl and the dialog result. The expected lists follow from the fixture: the
 * home copy of org.example.Editor shadows the system one, NoDisplay, Hidden and Link entries stay
 * out, and "App 9" sorts before "App 10".
 */
#include "platform/qt/qtlocalkeymonitor.h"
#include "platform/xdg/apppickerdialog.h"
#include "platform/xdg/apppickermodel.h"
#include "platform/xdg/desktopentryindex.h"
#include "support/nativekeys.h"
#include "support/standinwindowmanagerkeys.h"
#include "support/temporaryxdgdata.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a minimal Application entry; extra is appended after Exec so callers can add keys such as
// Icon, NoDisplay or Hidden.
QByteArray entry(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Reads row texts from the view's model, so it sees what the dialog shows after filtering, in
// display order; an empty model gives an empty list.
QStringList shownNames(const QListView *list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data().toString();
    return names;
}

} // namespace

class TestAppPickerDialog : public QObject
{
    Q_OBJECT

private slots:
    // Names sort as a person reads them, which the C locale cannot do.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Runs before each test and writes eight .desktop files, of which four are expected to show;
    // m_editor and m_tool keep the paths that later tests compare chosen URLs against.
    void init()
    {
        m_xdg = std::make_unique<TemporaryXdgData>();
        QVERIFY(m_xdg->isValid());
        const QString home = m_xdg->homeApplications();
        const QString system = m_xdg->systemApplications();
        // The home copy; the system file with the same id on the next line must stay hidden behind
        // it, so only "Zeta Editor" shows.
        m_editor = TemporaryXdgData::writeFile(home + "/org.example.Editor.desktop", entry("Zeta Editor"));
        TemporaryXdgData::writeFile(system + "/org.example.Editor.desktop", entry("Shadowed Editor"));
        // The icon path names no file, yet the test below still expects a non-null decoration for
        // this row.
        m_tool = TemporaryXdgData::writeFile(system + "/tool.desktop", entry("alpha tool", "Icon=/nowhere/tool.png\n"));
        TemporaryXdgData::writeFile(system + "/menu-hidden.desktop", entry("Beta Helper", "NoDisplay=true\n"));
        TemporaryXdgData::writeFile(system + "/gone.desktop", entry("Gamma Gone", "Hidden=true\n"));
        TemporaryXdgData::writeFile(system + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Delta Link\nURL=x\n");
        // In plain string order "App 10" would come before "App 9"; the expected lists put 9
        // first.
        TemporaryXdgData::writeFile(system + "/App 10.desktop", entry("App 10"));
        TemporaryXdgData::writeFile(system + "/App 9.desktop", entry("App 9"));
    }
    // Dropping the TemporaryXdgData removes its folders, so each test sees only what init writes.
    void cleanup() { m_xdg.reset(); }

    // Applications that menus show, first folder winning for an id, by name as a person sorts.
    void listsTheShownApplicationsByName()
    {
        DesktopEntryIndex entries;
        AppPickerDialog dialog(entries);
        dialog.refresh();
        // "alpha tool" leads despite its lower-case a, and 9 comes before 10; both orders depend
        // on the locale set in initTestCase.
        QCOMPARE(shownNames(dialog.list()), (QStringList{"alpha tool", "App 9", "App 10", "Zeta Editor"}));
        // refresh makes the first row current, so a URL is chosen without any click.
        QCOMPARE(dialog.list()->currentIndex().row(), 0);
        QVERIFY(!dialog.list()->currentIndex().data(Qt::DecorationRole).isNull());
        // urlRole gives the file URL of the entry behind the row, here the system tool.desktop.
        QCOMPARE(dialog.list()->currentIndex().data(AppPickerModel::urlRole).toUrl(), QUrl::fromLocalFile(m_tool));

        // Entries installed meanwhile show at the next pick, once the index saw the change.
        TemporaryXdgData::writeFile(m_xdg->homeApplications() + "/new.desktop", entry("Beta New"));
        // Calls refresh on every poll because the index notices the new file only after a delay;
        // QTRY_COMPARE retries until the count grows from four to five.
        const auto shownAtNextPick = [&] {
            dialog.refresh();
            return shownNames(dialog.list()).size();
        };
        QTRY_COMPARE(shownAtNextPick(), 5);
    }

    // The filter narrows by name, ignoring case, keeps one row chosen and says
    // when nothing matches; OK chooses the row, Cancel nothing.
    void filterAndChoose()
    {
        DesktopEntryIndex entries;
        AppPickerDialog dialog(entries);
        dialog.refresh();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Typed key by key into the field; "EDIT" matches "Zeta Editor" regardless of case.
        QTest::keyClicks(dialog.filterField(), QStringLiteral("EDIT"));
        QCOMPARE(shownNames(dialog.list()), QStringList{"Zeta Editor"});
        // The one remaining row is current, so the chosen URL is the home editor file, not the
        // shadowed system copy.
        QCOMPARE(dialog.chosenUrl(), std::optional<QUrl>(QUrl::fromLocalFile(m_editor)));

        // Appended to the existing text, giving "EDITzz", which matches no name.
        QTest::keyClicks(dialog.filterField(), QStringLiteral("zz"));
        QVERIFY(shownNames(dialog.list()).isEmpty());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("AppPickerNoMatch"))->isVisible());
        // With no rows there is no current row, so chosenUrl is empty and OK is disabled.
        QCOMPARE(dialog.chosenUrl(), std::nullopt);
        const auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());

        // setText replaces the whole filter; "app" matches "App 9" and "App 10" but not "alpha
        // tool".
        dialog.filterField()->setText(QStringLiteral("app"));
        QCOMPARE(shownNames(dialog.list()), (QStringList{"App 9", "App 10"}));
        // Down pressed in the filter field moves the list's current row from "App 9" to "App 10".
        QTest::keyClick(dialog.filterField(), Qt::Key_Down);
        QCOMPARE(dialog.list()->currentIndex().data().toString(), QStringLiteral("App 10"));
        QVERIFY(ok->isEnabled());
        // Return in the field accepts the dialog, which hides it and keeps the current row as the
        // choice.
        QTest::keyClick(dialog.filterField(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.chosenUrl(), std::optional<QUrl>(QUrl::fromLocalFile(m_xdg->systemApplications() + "/App 10.desktop")));

        // Reused: the next pick starts unfiltered.
        dialog.refresh();
        // refresh clears the filter text, so all four rows come back.
        QVERIFY(dialog.filterField()->text().isEmpty());
        QCOMPARE(shownNames(dialog.list()).size(), 4);
    }

    // An application installed while the list is open shows without reopening;
    // the filter and the chosen row stay.
    void followsTheIndexWhileOpen()
    {
        DesktopEntryIndex entries;
        AppPickerDialog dialog(entries);
        dialog.refresh();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.filterField()->setText(QStringLiteral("app"));
        // The current row is "App 10" before the new file exists.
        QTest::keyClick(dialog.filterField(), Qt::Key_Down);
        QCOMPARE(dialog.list()->currentIndex().data().toString(), QStringLiteral("App 10"));

        // Written with no refresh call; the open list must update from the index alone, with "App
        // 8" sorted ahead of the other two.
        TemporaryXdgData::writeFile(m_xdg->homeApplications() + "/app8.desktop", entry("App 8"));
        QTRY_COMPARE(shownNames(dialog.list()), (QStringList{"App 8", "App 9", "App 10"}));
        QCOMPARE(dialog.filterField()->text(), QStringLiteral("app"));
        // "App 10" moved from row 1 to row 2, yet it stays chosen, so the selection follows the
        // entry and not the row number.
        QCOMPARE(dialog.chosenUrl(),
                 std::optional<QUrl>(QUrl::fromLocalFile(m_xdg->systemApplications() + "/App 10.desktop")));
    }

    void doubleClickChooses()
    {
        DesktopEntryIndex entries;
        AppPickerDialog dialog(entries);
        dialog.refresh();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListView *list = dialog.list();
        // Row 3 in the unfiltered order is "Zeta Editor", the m_editor file expected below.
        const QRect row = list->visualRect(list->model()->index(3, 0));
        // The single click makes the row current before the double click accepts.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenUrl(), std::optional<QUrl>(QUrl::fromLocalFile(m_editor)));
    }

    // Escape reaches the window manager's handler first; with the dialog up it
    // steps aside: the dialog is rejected and no window is hidden.
    void escapeRejectsAndHidesNothing()
    {
        QtLocalKeyMonitor monitor;
        QWidget history;
        history.resize(200, 100);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        StandInWindowManagerKeys windowManager(monitor, &history);

        DesktopEntryIndex entries;
        // history is the dialog's parent.
        AppPickerDialog dialog(entries, &history);
        dialog.refresh();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // A native key event sent to the dialog's window, so it takes the same path as a real key
        // press.
        NativeKeys::type(dialog.windowHandle(), Qt::Key_Escape, NativeKeys::escape, {});
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!dialog.isVisible());
        QVERIFY(history.isVisible());
        // Zero hides shows the handler stepped aside while the dialog was up.
        QCOMPARE(windowManager.hides, 0);

        // Without the dialog the window manager's Escape is what it was.
        NativeKeys::type(history.windowHandle(), Qt::Key_Escape, NativeKeys::escape, {});
        QCOMPARE(windowManager.hides, 1);
        QVERIFY(!history.isVisible());
    }

private:
    // Held by pointer so cleanup can destroy the tree before the next init builds a new one.
    std::unique_ptr<TemporaryXdgData> m_xdg;
    QString m_editor;
    QString m_tool;
};

QTEST_MAIN(TestAppPickerDialog)
#include "tst_apppickerdialog.moc"
