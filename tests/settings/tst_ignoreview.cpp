/*
 * Tests the Ignore settings pane: a list of ignored applications stored as desktop-entry URL
 * strings, plus two ignore toggles. Each test gets temporary XDG application folders holding a few
 * entries, a settings file in a temporary folder, and a FakePicker that stands in for the
 * application chooser. openPane builds backend, Settings and IgnoreView in that order over the
 * file. restart tears them down and reopens over a copy, so the next read comes from disk. The
 * table-driven edit test seeds stored strings, selects by clicking and runs remove, context-menu
 * and pick steps. It then checks the stored strings, list, selection, whether Settings::changed
 * fired, and what a restart reads back.
 */
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/apppicker.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/qt/qsettingsbackend.h"
#include "settings/ignoreappsview.h"
#include "settings/ignoreappsviewmodel.h"
#include "settings/ignoreview.h"
#include "support/linecapture.h"
#include "support/temporaryxdgdata.h"
#include "ui/imagecache.h"
#include "vocabulary/strings.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Answers each pick with the next scripted URL; none (a cancel) once they run out.
class FakePicker : public AppPicker
{
public:
    std::optional<QUrl> pick() override
    {
        // Every call is counted, including cancels.
        ++picks;
        // Answers are used front first; a queued nullopt also acts as a cancel.
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    QList<std::optional<QUrl>> answers;
    int picks = 0;
};

QByteArray entry(const QByteArray &name)
{
    // A minimal Application entry; Exec=true gives it a command that exists.
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
}

} // namespace

// Applications named by a letter, their entries in temporary XDG folders, and a
// pane over a settings file that a restart reads afresh.
class TestIgnoreView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshStoreShowsTheDefault();
    void editsTheListAndTheStoredStrings_data();
    void editsTheListAndTheStoredStrings();
    void emptyListStaysEmptyAfterRestart();
    void addedEntryIsScrolledIntoView();
    void togglesWriteAtOnce();
    void contextMenuOffersDelete();

private:
    // A letter's URL string: A, B, C installed; B2 is B's id in another folder; U is
    // not installed; L a link entry; X not a desktop file; D the default without seahorse.
    QString url(const QString &token) const;
    QStringList urls(const QStringList &tokens) const;
    QStringList names(const QList<SystemApp> &apps) const;
    void openPane();
    void restart();
    int rowOf(const QString &name) const;
    void click(const QString &name);
    void deleteFromMenu(const QString &name);

    std::unique_ptr<TemporaryXdgData> m_xdg;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_ini;
    int m_restarts = 0;
    MemoryWorkspace m_workspace;
    SystemAppBridge m_bridge{m_workspace};
    ImageCache m_icons{m_workspace};
    FakePicker m_picker;
    std::unique_ptr<QSettingsBackend> m_backend;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<IgnoreView> m_view;
};

void TestIgnoreView::init()
{
    // Fresh folders per test, so files written by one test never reach the next.
    m_xdg = std::make_unique<TemporaryXdgData>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_xdg->isValid() && m_folder->isValid());
    const QString system = m_xdg->systemApplications();
    TemporaryXdgData::writeFile(system + "/org.example.Alpha.desktop", entry("Alpha"));
    TemporaryXdgData::writeFile(system + "/org.example.Bravo.desktop", entry("Bravo"));
    TemporaryXdgData::writeFile(system + "/org.example.Charlie.desktop", entry("Charlie"));
    // Same file name, and so the same id as Bravo, but in the second folder with a different name.
    TemporaryXdgData::writeFile(m_xdg->secondSystemApplications() + "/org.example.Bravo.desktop", entry("Bravo Copy"));
    TemporaryXdgData::writeFile(system + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x\n");
    // The explicit length 14 keeps the leading zero bytes; the plain char pointer constructor
    // would stop at the first one.
    TemporaryXdgData::writeFile(system + "/garbage.desktop", QByteArray("\x00\x01not an entry", 14));
    m_ini = m_folder->filePath(QStringLiteral("settings.ini"));
    // The test object outlives each test function, so queued answers and the pick count are
    // cleared here.
    m_picker = FakePicker();
}

void TestIgnoreView::cleanup()
{
    // The view goes before the Settings it was built over, and that before its backend; the
    // temporary folders are removed last.
    m_view.reset();
    m_settings.reset();
    m_backend.reset();
    m_folder.reset();
    m_xdg.reset();
}

// U names a file that is never written, so it cannot resolve.
QString TestIgnoreView::url(const QString &token) const
{
    const QString system = m_xdg->systemApplications();
    const QHash<QString, QString> paths{
        {"A", system + "/org.example.Alpha.desktop"},
        {"B", system + "/org.example.Bravo.desktop"},
        {"C", system + "/org.example.Charlie.desktop"},
        {"B2", m_xdg->secondSystemApplications() + "/org.example.Bravo.desktop"},
        {"U", system + "/org.example.Uninstalled.desktop"},
        {"L", system + "/link.desktop"},
        {"X", system + "/garbage.desktop"},
    };
    // What a fresh store holds when seahorse cannot be found.
    if (token == u"D")
        return QStringLiteral("file:///usr/share/applications/org.gnome.seahorse.Application.desktop");
    // An unknown token gives an empty path and so an empty URL; the fully encoded form is the one
    // compared with stored strings.
    return QUrl::fromLocalFile(paths.value(token)).toString(QUrl::FullyEncoded);
}

QStringList TestIgnoreView::urls(const QStringList &tokens) const
{
    QStringList result;
    for (const QString &token : tokens)
        result << url(token);
    return result;
}

QStringList TestIgnoreView::names(const QList<SystemApp> &apps) const
{
    QStringList result;
    for (const SystemApp &app : apps)
        result << app.name;
    return result;
}

void TestIgnoreView::openPane()
{
    // Old view and settings are dropped before the backend they rely on is replaced. Bridge,
    // picker and icon cache carry over.
    m_view.reset();
    m_settings.reset();
    m_backend = std::make_unique<QSettingsBackend>(m_ini);
    m_settings = std::make_unique<Settings>(*m_backend, m_bridge);
    m_view = std::make_unique<IgnoreView>(*m_settings, m_bridge, m_picker, m_icons);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// Read afresh from disk, as after a restart: a copy under a new name.
void TestIgnoreView::restart()
{
    m_view.reset();
    m_settings.reset();
    m_backend.reset();
    // QFile::copy does not overwrite, so the counter keeps each copy's name new: settings-1.ini,
    // then settings-2.ini.
    const QString copy = m_folder->filePath(QStringLiteral("settings-%1.ini").arg(++m_restarts));
    QVERIFY(QFile::copy(m_ini, copy));
    m_ini = copy;
    openPane();
}

int TestIgnoreView::rowOf(const QString &name) const
{
    const QList<SystemApp> &apps = m_view->viewModel().apps();
    for (int row = 0; row < apps.size(); ++row) {
        if (apps.at(row).name == name)
            return row;
    }
    // With no match, click gets an invalid index whose visual rectangle is empty, so its QVERIFY
    // fails.
    return -1;
}

void TestIgnoreView::click(const QString &name)
{
    QListView *list = m_view->appsView()->list();
    // visualRect is in viewport coordinates, which is why the click goes to the viewport.
    const QRect rect = list->visualRect(list->model()->index(rowOf(name), 0));
    QVERIFY(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A right-button press on the row, then its context menu's only item.
void TestIgnoreView::deleteFromMenu(const QString &name)
{
    QListView *list = m_view->appsView()->list();
    const QPoint at = list->visualRect(list->model()->index(rowOf(name), 0)).center();
    // The right press reaches the list as a real one would; this exercises the rows where it must
    // not change the selection. The context-menu event itself is then sent by hand.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &menuEvent);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    QMenu *menu = m_view->appsView()->contextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), Strings::text("delete_string"));
    menu->actions().first()->trigger();
    // Triggering the action does not close the menu itself here, so it is closed explicitly.
    menu->close();
}

void TestIgnoreView::freshStoreShowsTheDefault()
{
    // With seahorse installed, the default identifier resolves to one row.
    TemporaryXdgData::copyFixture(QStringLiteral("desktopentries/org.gnome.seahorse.Application.desktop"),
                                  m_xdg->systemApplications());
    openPane();
    const QList<SystemApp> &apps = m_view->viewModel().apps();
    QCOMPARE(apps.size(), 1);
    QCOMPARE(apps.first().bundleIdentifier, SystemAppBridge::defaultIgnoredAppIdentifier);
    QCOMPARE(m_view->viewModel().selectedApp(), std::nullopt);
    QVERIFY(m_view->appsView()->list()->selectionModel()->selectedRows().isEmpty());
    // The row's icon comes from the shared cache, asked once by the entry's path.
    const QString path = apps.first().url.toLocalFile();
    // The icon is fetched once by path; a repaint must be served from the cache without a second
    // request.
    QTRY_COMPARE(m_workspace.iconRequests().count(path), 1);
    m_view->appsView()->list()->viewport()->repaint();
    QCOMPARE(m_workspace.iconRequests().count(path), 1);
    // Opening writes nothing.
    QVERIFY(!m_backend->value(QStringLiteral("ignoredApps")));
}

// The stored strings before (letters), the selection made by a click, the steps,
// then the stored strings, the list and the selection after.
void TestIgnoreView::editsTheListAndTheStoredStrings_data()
{
    QTest::addColumn<QStringList>("stored"); // empty: never written
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("steps");   // "-", "menu <name>", "pick <letter>", "pick cancel"
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<bool>("written");

    const QStringList abc{"A", "B", "C"};
    // Removing the selected B moves the selection to the row after it.
    QTest::newRow("B selected, minus") << abc << "Bravo" << QStringList{"-"} << QStringList{"A", "C"}
                                       << QStringList{"Alpha", "Charlie"} << "Charlie" << true;
    // Removing the last row while it is selected moves the selection to the row before it.
    QTest::newRow("C selected, minus") << abc << "Charlie" << QStringList{"-"} << QStringList{"A", "B"}
                                       << QStringList{"Alpha", "Bravo"} << "Bravo" << true;
    // The right press on A must not select it: then C stays selected.
    QTest::newRow("C selected, delete A from its menu")
        << abc << "Charlie" << QStringList{"menu Alpha"} << QStringList{"B", "C"} << QStringList{"Bravo", "Charlie"}
        << "Charlie" << true;
    // Deleting a row above keeps the selected app, even though its row moves up.
    QTest::newRow("B selected, delete A from its menu")
        << abc << "Bravo" << QStringList{"menu Alpha"} << QStringList{"B", "C"} << QStringList{"Bravo", "Charlie"}
        << "Bravo" << true;
    QTest::newRow("nothing selected, delete B from its menu")
        << abc << "" << QStringList{"menu Bravo"} << QStringList{"A", "C"} << QStringList{"Alpha", "Charlie"} << ""
        << true;
    // The second minus acts on an empty list and changes nothing. The step loop still expects both
    // buttons enabled.
    QTest::newRow("the only one, minus twice") << QStringList{"A"} << "Alpha" << QStringList{"-", "-"} << QStringList{}
                                               << QStringList{} << "" << true;
    // Minus with nothing selected removes nothing and writes nothing.
    QTest::newRow("nothing selected, minus") << QStringList{"A", "B"} << "" << QStringList{"-"}
                                             << QStringList{"A", "B"} << QStringList{"Alpha", "Bravo"} << "" << false;
    // B2 has B's id, so the pick only selects the existing Bravo and nothing is written.
    QTest::newRow("add B from another folder") << QStringList{"A", "B"} << "" << QStringList{"pick B2"}
                                               << QStringList{"A", "B"} << QStringList{"Alpha", "Bravo"} << "Bravo"
                                               << false;
    QTest::newRow("add at the end") << QStringList{"A", "B"} << "Alpha" << QStringList{"pick C"}
                                    << QStringList{"A", "B", "C"} << QStringList{"Alpha", "Bravo", "Charlie"}
                                    << "Charlie" << true;
    // U does not resolve in this login: it is kept through every edit.
    QTest::newRow("unresolvable kept") << QStringList{"A", "U", "B"} << "" << QStringList{"pick C", "menu Alpha"}
                                       << QStringList{"U", "B", "C"} << QStringList{"Bravo", "Charlie"} << "Charlie"
                                       << true;
    // Without seahorse installed the default string names nothing, and stays.
    QTest::newRow("unresolvable default kept") << QStringList{} << "" << QStringList{"pick A"}
                                               << QStringList{"D", "A"} << QStringList{"Alpha"} << "Alpha" << true;
    QTest::newRow("picker cancelled") << abc << "Bravo" << QStringList{"pick cancel"} << abc
                                      << QStringList{"Alpha", "Bravo", "Charlie"} << "Bravo" << false;
    // A link entry, a garbage file and a missing file are all rejected: the list, selection and
    // store stay as they were.
    QTest::newRow("a link entry") << abc << "Bravo" << QStringList{"pick L"} << abc
                                  << QStringList{"Alpha", "Bravo", "Charlie"} << "Bravo" << false;
    QTest::newRow("not a desktop file") << abc << "Bravo" << QStringList{"pick X"} << abc
                                        << QStringList{"Alpha", "Bravo", "Charlie"} << "Bravo" << false;
    QTest::newRow("a missing file") << abc << "" << QStringList{"pick U"} << abc
                                    << QStringList{"Alpha", "Bravo", "Charlie"} << "" << false;
}

void TestIgnoreView::editsTheListAndTheStoredStrings()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, selected);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, storedAfter);
    QFETCH(QStringList, listAfter);
    QFETCH(QString, selectedAfter);
    QFETCH(bool, written);

    // Seeding goes through a separate Settings over the same file and is synced, so openPane reads
    // it. An empty list leaves the key unwritten.
    if (!stored.isEmpty()) {
        QSettingsBackend backend(m_ini);
        Settings settings(backend, m_bridge);
        settings.setStoredStrings(SettingsKeys::ignoredApps, urls(stored));
        backend.sync();
    }
    openPane();
    if (!selected.isEmpty())
        click(selected);
    // Confirms the click selected the named row before any step runs.
    QCOMPARE(m_view->viewModel().selectedApp() ? m_view->viewModel().selectedApp()->name : QString(), selected);

    // The spy starts after seeding and selecting, so only writes made by the steps count.
    QSignalSpy writes(m_settings.get(), &Settings::changed);
    for (const QString &step : std::as_const(steps)) {
        if (step == u"-") {
            m_view->appsView()->removeButton()->click();
        } else if (step.startsWith(u"menu ")) {
            deleteFromMenu(step.mid(5));
        } else if (step == u"pick cancel") {
            // No answer is queued, so the fake picker returns nullopt as a cancel.
            m_view->appsView()->addButton()->click();
        } else if (step.startsWith(u"pick ")) {
            m_picker.answers.append(QUrl(url(step.mid(5))));
            m_view->appsView()->addButton()->click();
        }
        // Both buttons stay enabled after every step, even with an empty list or no selection.
        QVERIFY(m_view->appsView()->addButton()->isEnabled());
        QVERIFY(m_view->appsView()->removeButton()->isEnabled());
    }

    QCOMPARE(m_settings->storedStrings(SettingsKeys::ignoredApps), urls(storedAfter));
    QCOMPARE(names(m_view->viewModel().apps()), listAfter);
    const std::optional<SystemApp> selection = m_view->viewModel().selectedApp();
    QCOMPARE(selection ? selection->name : QString(), selectedAfter);
    QCOMPARE(writes.size() > 0, written);

    // The list shows the same selection.
    const QModelIndexList rows = m_view->appsView()->list()->selectionModel()->selectedRows();
    // The first selected row's display text must match the model's selection.
    QCOMPARE(rows.isEmpty() ? QString() : rows.first().data().toString(), selectedAfter);

    // What the capture reads after a restart is the list shown now.
    restart();
    QCOMPARE(names(m_view->viewModel().apps()), listAfter);
    // get resolves the stored strings to apps, which drops unresolvable ones like U and D before
    // names are compared.
    QCOMPARE(names(m_settings->get(SettingsKeys::ignoredApps)), listAfter);
}

void TestIgnoreView::emptyListStaysEmptyAfterRestart()
{
    // The installed seahorse entry gives a one-row default list to remove.
    TemporaryXdgData::copyFixture(QStringLiteral("desktopentries/org.gnome.seahorse.Application.desktop"),
                                  m_xdg->systemApplications());
    openPane();
    click(m_view->viewModel().apps().first().name);
    m_view->appsView()->removeButton()->click();
    QVERIFY(m_view->viewModel().apps().isEmpty());
    // The list stays, empty, and the bar usable; a second press does nothing.
    QVERIFY(m_view->appsView()->list()->isVisible());
    QSignalSpy writes(m_settings.get(), &Settings::changed);
    m_view->appsView()->removeButton()->click();
    QCOMPARE(writes.size(), 0);

    // Capture starts before the restart; an empty stored list must log nothing and must not fall
    // back to the default.
    LineCapture lines;
    restart();
    QVERIFY(m_view->viewModel().apps().isEmpty());
    QVERIFY(m_settings->storedStrings(SettingsKeys::ignoredApps).isEmpty());
    QCOMPARE(lines.lines(), QStringList{});
}

// An entry added below the visible rows is brought into view, after the event loop ran.
void TestIgnoreView::addedEntryIsScrolledIntoView()
{
    QStringList many;
    // Twelve entries push the added one to row 12, below the visible rows.
    for (int i = 0; i < 12; ++i) {
        const QString path = TemporaryXdgData::writeFile(
            m_xdg->systemApplications() + QStringLiteral("/org.example.Many%1.desktop").arg(i),
            entry("Many " + QByteArray::number(i)));
        many << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }
    {
        // The temporary Settings and backend are destroyed at the end of the block, before
        // openPane reads the file.
        QSettingsBackend backend(m_ini);
        Settings settings(backend, m_bridge);
        settings.setStoredStrings(SettingsKeys::ignoredApps, many);
    }
    openPane();
    QListView *list = m_view->appsView()->list();
    m_picker.answers.append(QUrl(url("C")));
    m_view->appsView()->addButton()->click();
    const QModelIndex added = list->model()->index(12, 0);
    QCOMPARE(added.data().toString(), QStringLiteral("Charlie"));
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(added)));

    // Selecting the first one again scrolls back up.
    click(QStringLiteral("Charlie"));
    // The selection changes through the view model, not by a click; the list must still scroll
    // back to row 0.
    m_view->viewModel().setSelectedApp(m_view->viewModel().apps().first());
    QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(0, 0))));
}

void TestIgnoreView::togglesWriteAtOnce()
{
    openPane();
    auto *sensitive = m_view->findChild<QCheckBox *>(QStringLiteral("IgnoreSensitiveDataToggle"));
    auto *images = m_view->findChild<QCheckBox *>(QStringLiteral("IgnoreImagesToggle"));
    QVERIFY(sensitive && images);
    QCOMPARE(sensitive->text(), Strings::text("settings_ignore_sensitive_title"));
    // A fresh store starts with sensitive data ignored and images not ignored.
    QVERIFY(sensitive->isChecked());
    QVERIFY(!images->isChecked());
    sensitive->click();
    images->click();
    // Each click is written at once, with no apply step.
    QCOMPARE(m_settings->get(SettingsKeys::ignoreSensitiveData), false);
    QCOMPARE(m_settings->get(SettingsKeys::ignoreImages), true);
    // A change made elsewhere shows.
    m_settings->set(SettingsKeys::ignoreImages, false);
    QVERIFY(!images->isChecked());
}

// No menu where there is no row.
void TestIgnoreView::contextMenuOffersDelete()
{
    QSettingsBackend backend(m_ini);
    // One stored app makes a single row near the top of the list.
    Settings(backend, m_bridge).setStoredStrings(SettingsKeys::ignoredApps, urls({"A"}));
    openPane();
    QListView *list = m_view->appsView()->list();
    // Five pixels above the viewport's bottom, well below that single row.
    const QPoint below(10, list->viewport()->height() - 5);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, below, list->viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(list->viewport(), &menuEvent);
    // With no row under the point, no menu is built.
    QVERIFY(!m_view->appsView()->contextMenu());
}

QTEST_MAIN(TestIgnoreView)
#include "tst_ignoreview.moc"
