#include "platform/qt/qtlocalkeymonitor.h"
#include "support/historyfixture.h"
#include "support/linecapture.h"
#include "vocabulary/keycodes.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtTest>

using namespace HistoryFixture;

namespace {

constexpr uint16_t returnKey = KeyCodes::returnKey;
constexpr uint16_t deleteKey = KeyCodes::deleteKey;
constexpr uint16_t downKey = KeyCodes::downArrow;
constexpr uint16_t upKey = KeyCodes::upArrow;
constexpr uint16_t leftOptionKey = KeyCodes::leftOption;
constexpr uint32_t command = KeyEvent::commandFlag;
constexpr uint32_t option = KeyEvent::optionFlag;

// Stand-ins for the program's windows with the real key path: a history window
// whose search field has the focus, a preview window, and a settings window
// with a text field of its own.
class Windows
{
public:
    explicit Windows(WindowScope &scope)
    {
        auto *historyLayout = new QVBoxLayout(&history);
        historyLayout->addWidget(searchField = new QLineEdit(QStringLiteral("abc def")));
        auto *settingsLayout = new QVBoxLayout(&settingsWidget);
        settingsLayout->addWidget(settingsField = new QLineEdit(QStringLiteral("abc def")));
        for (QWidget *widget : {&history, &preview, &settingsWidget})
            widget->show();
        scope.windows = {history.windowHandle(), preview.windowHandle()};
    }

    bool activate(QWidget &widget, QLineEdit *field)
    {
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget))
            return false;
        if (field)
            field->setFocus();
        return !field || field->hasFocus();
    }

    // A native key event (X key code as scan code, keysym, X state before it),
    // sent to the window as the platform delivers it.
    static void send(QWidget &widget, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 scan,
                     quint32 keysym, quint32 state, const QString &text = {})
    {
        QKeyEvent event(type, qtKey, modifiers, scan, keysym, state, text);
        QCoreApplication::sendEvent(widget.windowHandle(), &event);
    }
    static void ctrlBackspace(QWidget &w) { send(w, QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier, 22, 0xff08, 0x4); }
    static void ctrl1(QWidget &w) { send(w, QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, 10, 0x31, 0x4); }
    // `state` 0x8 while an Alt key is held.
    static void returnKey(QWidget &w, quint32 state = 0)
    {
        send(w, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, state, "\r");
        send(w, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, state, "\r");
    }
    static void down(QWidget &w) { send(w, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 116, 0xff54, 0); }

    QWidget history;
    QLineEdit *searchField = nullptr;
    QWidget preview;
    QWidget settingsWidget;
    QLineEdit *settingsField = nullptr;
};

// The Alt keys as X delivers them under the default keymap.
struct AltEvent
{
    bool left;
    bool press;
};

void sendAlt(QWidget &widget, const AltEvent &alt, bool anyAltHeld)
{
    // The X state before the event has Mod1 while some Alt key is down.
    Windows::send(widget, alt.press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier,
                  alt.left ? 64 : 108, alt.left ? 0xffe9 : 0xffea, anyAltHeld ? 0x8 : 0x0);
}

} // namespace

Q_DECLARE_METATYPE(QList<AltEvent>)

class TestClipboardViewModel : public QObject
{
    Q_OBJECT

private slots:
    // New entries are stored and listed first; an entry a copy replaces is deleted
    // before the copy is inserted, and its view model leaves every list.
    void publishedEntriesStoredNewestFirst()
    {
        Fixture f;
        f.build();
        const ClipboardItemPtr first = f.entry("first copy", 1);
        emit f.clipboard.newItem(first);
        emit f.clipboard.newItem(f.entry("second copy", 2));
        QVERIFY(f.model->items().isEmpty()); // delivered on a later turn
        QTRY_COMPARE(f.itemTexts(), (QStringList{"second copy", "first copy"}));
        QCOMPARE(f.store->texts(), (QStringList{"second copy", "first copy"}));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"second copy", "first copy"}));
        QCOMPARE(f.selectedText(), "second copy");

        // Copying "first copy" again: the capture publishes the stored entry, then the new one.
        const std::weak_ptr<ClipboardItemViewModel> old = f.viewModel("first copy");
        const ClipboardItemPtr again = f.entry("first copy", 3);
        f.store->log.clear();
        emit f.clipboard.duplicateItem(first);
        emit f.clipboard.newItem(again);
        QTRY_COMPARE(f.store->log, QStringList{"replace first copy with first copy"}); // one commit
        QCOMPARE(f.itemTexts(), (QStringList{"first copy", "second copy"}));
        QCOMPARE(f.model->items().first()->item(), again);
        QCOMPARE(f.store->fetchAll().value(), (QList<ClipboardItemPtr>{again, f.model->items().at(1)->item()}));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"first copy", "second copy"}));
        QCOMPARE(f.model->filteredItems().first().item->item(), again);
        QCOMPARE(f.selectedText(), "first copy");
        QTRY_VERIFY(old.expired()); // nobody holds the replaced entry's view model
    }

    // A re-copy whose successor cannot be stored keeps the stored duplicate: the
    // delete and the insert are one store operation, which fails whole. A replaced
    // entry no successor follows is deleted alone.
    void replacementIsOneStoreOperation()
    {
        LineCapture lines;
        Fixture f;
        f.storeEntries({"first copy", "second copy"});
        f.build();
        const ClipboardItemPtr first = f.store->fetchAll().value().at(1);
        f.store->setFailureHook([](const QString &op) { return op == "insert" ? QString("disk full") : QString(); });

        emit f.clipboard.duplicateItem(first);
        emit f.clipboard.newItem(f.entry("first copy", 3));
        QVERIFY(f.settle());
        QCOMPARE(f.store->log, QStringList{"replace first copy with first copy"});
        QCOMPARE(f.store->texts(), (QStringList{"second copy", "first copy"}));
        QCOMPARE(f.store->fetchAll().value().at(1), first); // the predecessor is still stored
        QCOMPARE(lines.linesStartingWith("ClipboardViewModel: could not store entry ").size(), 1);

        f.store->setFailureHook({});
        f.store->log.clear();
        emit f.clipboard.duplicateItem(first);
        QVERIFY(f.settle());
        QCOMPARE(f.store->log, QStringList{"remove first copy"});
    }

    // A store that reports its writes on a later turn: the entries are listed at once,
    // in order; the end of each write is said in the same order, a failure with its
    // line; and a report that comes after the list is gone harms nothing.
    void storeOutcomeComesLater()
    {
        LineCapture lines;
        Fixture f;
        f.store->reportLater = true;
        f.build();
        QSignalSpy written(f.model.get(), &ClipboardViewModel::newItemWritten);
        const ClipboardItemPtr stored = f.entry("stored", 1);
        const ClipboardItemPtr refused = f.entry("refused", 2);
        f.model->insertItem(stored);
        f.store->setFailureHook([](const QString &op) { return op == "insert" ? QString("disk full") : QString(); });
        f.model->insertItem(refused);
        f.store->setFailureHook({});
        QCOMPARE(f.model->items().size(), 2);
        QCOMPARE(f.model->items().at(0)->item(), refused);
        QCOMPARE(f.model->items().at(1)->item(), stored);
        QCOMPARE(written.size(), 0);
        QVERIFY(lines.linesStartingWith("ClipboardViewModel: could not store entry ").isEmpty());

        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(written.at(0).at(0).value<ClipboardItemPtr>(), stored);
        QCOMPARE(written.at(1).at(0).value<ClipboardItemPtr>(), refused);
        QCOMPARE(lines.linesStartingWith("ClipboardViewModel: could not store entry ").size(), 1);
        QCOMPARE(f.store->texts(), QStringList{"stored"});

        f.model->insertItem(f.entry("last", 3));
        f.model.reset();
        QCOMPARE(f.store->texts(), (QStringList{"last", "stored"}));
        // Queued after the report of the last write, so it runs after it.
        bool reported = false;
        QTimer::singleShot(0, [&reported] { reported = true; });
        QTRY_VERIFY(reported);
    }

    // The stored history is listed newest first; equal dates keep the later insert first.
    void storedHistoryLoadsNewestFirst_data()
    {
        QTest::addColumn<QStringList>("stored"); // in insertion order
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("empty store") << QStringList{} << QList<int>{} << QStringList{};
        QTest::newRow("out of order") << QStringList{"b", "c", "a"} << QList<int>{2, 3, 1}
                                      << QStringList{"c", "b", "a"};
        QTest::newRow("equal dates") << QStringList{"a", "tie 1", "tie 2", "d"} << QList<int>{1, 5, 5, 9}
                                     << QStringList{"d", "tie 2", "tie 1", "a"};
    }

    void storedHistoryLoadsNewestFirst()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, seconds);
        QFETCH(QStringList, listed);
        LineCapture lines;
        Fixture f;
        for (qsizetype i = 0; i < stored.size(); ++i)
            f.store->insert(f.entry(stored.at(i), seconds.at(i)));
        f.build();
        QCOMPARE(f.itemTexts(), listed); // at once, in the constructor
        QCOMPARE(lines.linesStartingWith("Total clipboard items in history = "),
                 QStringList{"Total clipboard items in history = " + QString::number(listed.size())});
        QTRY_COMPARE(f.resultTexts(), listed);
        QCOMPARE(f.selectedText(), listed.value(0));
    }

    void loadFailureLeavesEmptyList()
    {
        LineCapture lines;
        Fixture f;
        f.storeEntries({"a", "b"});
        f.store->setFailureHook([](const QString &op) { return op == "fetchAll" ? QString("disk on fire") : QString(); });
        f.build();
        QVERIFY(f.model->items().isEmpty());
        QVERIFY(lines.lines().contains("ClipboardViewModel: could not fetch clipboard items from store: disk on fire"));
        QVERIFY(lines.linesStartingWith("Total clipboard items").isEmpty());
        QCOMPARE(f.store->count(), 2);
    }

    // Every half second the oldest entries beyond `historySize` leave the store and
    // the list. A value below 1 or unreadable reads as the default 10.
    void trimsToHistorySize_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QVariant>("historySize"); // as written to the settings store
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("report");

        const QString below = "ClipboardViewModel: historySize %1 is below 1; keeping 10 entries";
        QTest::newRow("default") << 12 << QVariant() << 10 << QString();
        QTest::newRow("3") << 12 << QVariant("3") << 3 << QString();
        QTest::newRow("1") << 3 << QVariant(1) << 1 << QString();
        QTest::newRow("' 20'") << 25 << QVariant(" 20") << 20 << QString();
        QTest::newRow("within size") << 4 << QVariant(10) << 4 << QString();
        QTest::newRow("0") << 12 << QVariant("0") << 10 << below.arg(0);
        QTest::newRow("0 typed") << 12 << QVariant(0) << 10 << below.arg(0);
        QTest::newRow("-5") << 12 << QVariant("-5") << 10 << below.arg(-5);
        QTest::newRow("abc") << 12 << QVariant("abc") << 10 << QString();
        QTest::newRow("10.5") << 12 << QVariant("10.5") << 10 << QString();
        QTest::newRow("4294967295") << 12 << QVariant("4294967295") << 10 << QString();
        QTest::newRow("4294967296") << 12 << QVariant("4294967296") << 10 << QString();
    }

    void trimsToHistorySize()
    {
        QFETCH(int, stored);
        QFETCH(QVariant, historySize);
        QFETCH(int, kept);
        QFETCH(QString, report);
        LineCapture lines;
        Fixture f;
        QStringList texts;
        for (int i = 0; i < stored; ++i)
            texts << QStringLiteral("entry %1").arg(i);
        f.storeEntries(texts);
        if (historySize.isValid())
            f.backend.setValue("historySize", historySize);

        QElapsedTimer clock;
        clock.start();
        f.build();
        QCOMPARE(f.model->items().size(), stored); // everything is loaded first
        QTRY_COMPARE_WITH_TIMEOUT(f.model->items().size(), qsizetype(kept), 10000);
        if (kept < stored)
            QVERIFY2(clock.elapsed() >= 400, "trimmed by the half-second timer, not at once");

        QStringList newest;
        for (int i = stored - 1; i >= stored - kept; --i)
            newest << QStringLiteral("entry %1").arg(i);
        QCOMPARE(f.itemTexts(), newest);
        QCOMPARE(f.store->texts(), newest);
        QTRY_COMPARE(f.resultTexts(), newest);
        QCOMPARE(f.selectedText(), newest.first());

        // Another tick changes nothing and says nothing again.
        f.model->trimHistory();
        QCOMPARE(f.model->items().size(), qsizetype(kept));
        const QStringList reports = lines.linesStartingWith("ClipboardViewModel: historySize");
        QCOMPARE(reports, report.isEmpty() ? QStringList() : QStringList{report});
    }

    // A new copy into a full history is first at once; the oldest goes at the next
    // tick. Lowering `historySize` trims at the next tick too.
    void trimFollowsNewCopiesAndSettingChanges()
    {
        Fixture f;
        QStringList texts;
        for (int i = 0; i < 50; ++i)
            texts << QStringLiteral("entry %1").arg(i);
        f.storeEntries(texts);
        f.settings.set(SettingsKeys::historySize, 50);
        f.build();
        emit f.clipboard.newItem(f.entry("fresh", 100));
        QTRY_COMPARE(f.model->items().size(), 51);
        QCOMPARE(f.itemTexts().first(), "fresh");
        QTRY_COMPARE(f.model->items().size(), 50);
        QVERIFY(!f.itemTexts().contains("entry 0"));

        f.settings.set(SettingsKeys::historySize, 10);
        QTRY_COMPARE_WITH_TIMEOUT(f.model->items().size(), 10, 10000);
        QCOMPARE(f.store->count(), 10);
        QCOMPARE(f.itemTexts().first(), "fresh");
        QCOMPARE(f.itemTexts().last(), "entry 41");
        QTRY_COMPARE(f.resultTexts(), f.itemTexts());
    }

    // The trim is armed by what can make the history too long (the load, a new entry,
    // a change of `historySize`) and sleeps otherwise.
    void trimSleepsWhenIdle()
    {
        Fixture f;
        f.storeEntries({"a", "b", "c"});
        f.settings.set(SettingsKeys::historySize, 2);
        f.build();
        const QTimer *trim = f.model->findChild<QTimer *>(QStringLiteral("cleanupTimer"));
        QVERIFY(trim);
        QVERIFY(trim->isActive());
        QTRY_COMPARE(f.itemTexts(), (QStringList{"c", "b"}));
        QVERIFY(!trim->isActive());

        emit f.clipboard.newItem(f.entry("d", 10));
        QTRY_COMPARE(f.itemTexts().first(), "d");
        QVERIFY(trim->isActive());
        QTRY_COMPARE(f.itemTexts(), (QStringList{"d", "c"}));
        QVERIFY(!trim->isActive());

        f.settings.set(SettingsKeys::pasteToApp, false);
        QVERIFY(!trim->isActive());
        f.settings.set(SettingsKeys::historySize, 1);
        QVERIFY(trim->isActive());
        QTRY_COMPARE(f.itemTexts(), (QStringList{"d"}));
        QVERIFY(!trim->isActive());
    }

    void deleteAllItems_data()
    {
        QTest::addColumn<bool>("removeFails");
        QTest::newRow("deleted") << false;
        QTest::newRow("delete fails") << true;
    }

    // One delete of every entry: a failed one leaves the store and the list as they were.
    void deleteAllItems()
    {
        QFETCH(bool, removeFails);
        LineCapture lines;
        Fixture f;
        f.storeEntries({"a", "b", "c"});
        f.build();
        QTRY_COMPARE(f.resultTexts(), (QStringList{"c", "b", "a"}));
        if (removeFails)
            f.store->setFailureHook([](const QString &op) { return op == "removeAll" ? QString("locked") : QString(); });
        QSignalSpy resultsChanged(f.model.get(), &ClipboardViewModel::filteredItemsChanged);

        const Status cleared = f.model->deleteAllItems();
        QCOMPARE(cleared.ok(), !removeFails);
        if (removeFails) {
            QCOMPARE(cleared.error(), "locked");
            QVERIFY(lines.lines().contains("could not delete all items: locked"));
            QVERIFY(f.settle());
            QCOMPARE(f.store->count(), 3);
            QCOMPARE(f.itemTexts(), (QStringList{"c", "b", "a"}));
            QCOMPARE(f.resultTexts(), (QStringList{"c", "b", "a"}));
            QCOMPARE(f.selectedText(), "c");
            QCOMPARE(resultsChanged.count(), 0);
        } else {
            QCOMPARE(f.store->count(), 0);
            QVERIFY(f.model->items().isEmpty());
            QTRY_VERIFY(f.model->filteredItems().isEmpty());
            QVERIFY(!f.model->selectedItem());
        }
    }

    // Loading, a new entry, a new search term, a replacement and a trim each refresh
    // the results; the first result is selected each time.
    void searchRefreshedOnEveryChange()
    {
        Fixture f;
        f.storeEntries({"apple pie", "pear tart", "apple juice"});
        f.build();
        QTRY_COMPARE(f.resultTexts(), (QStringList{"apple juice", "pear tart", "apple pie"}));

        QVERIFY(f.setTerm("apple"));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"apple juice", "apple pie"}));
        QCOMPARE(f.model->searchTerm(), "apple");

        emit f.clipboard.newItem(f.entry("apple cake", 10));
        emit f.clipboard.newItem(f.entry("plum", 11));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"apple cake", "apple juice", "apple pie"}));
        QCOMPARE(f.selectedText(), "apple cake");

        f.settings.set(SettingsKeys::historySize, 3);
        QTRY_COMPARE(f.resultTexts(), (QStringList{"apple cake", "apple juice"}));

        QVERIFY(f.setTerm(""));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"plum", "apple cake", "apple juice"}));
        QCOMPARE(f.selectedText(), "plum");
    }

    // Down and Up move through the results and wrap at both ends.
    void selectionWrapsAround_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("selected"); // "" for none
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<QString>("expected");

        // Results for "apple": apple 3, apple 2, apple 1; "pear" is listed but not a result.
        QTest::newRow("down, no results") << "zzz" << "" << int(downKey) << "";
        QTest::newRow("up, no results") << "zzz" << "" << int(upKey) << "";
        QTest::newRow("down, no selection") << "apple" << "" << int(downKey) << "apple 3";
        QTest::newRow("up, no selection") << "apple" << "" << int(upKey) << "apple 1";
        QTest::newRow("down from first") << "apple" << "apple 3" << int(downKey) << "apple 2";
        QTest::newRow("up from first wraps") << "apple" << "apple 3" << int(upKey) << "apple 1";
        QTest::newRow("down from last wraps") << "apple" << "apple 1" << int(downKey) << "apple 3";
        QTest::newRow("up from last") << "apple" << "apple 1" << int(upKey) << "apple 2";
        QTest::newRow("down, selection not a result") << "apple" << "pear" << int(downKey) << "apple 3";
        QTest::newRow("up, selection not a result") << "apple" << "pear" << int(upKey) << "apple 1";
    }

    void selectionWrapsAround()
    {
        QFETCH(QString, term);
        QFETCH(QString, selected);
        QFETCH(int, keyCode);
        QFETCH(QString, expected);
        Fixture f;
        f.storeEntries({"apple 1", "apple 2", "apple 3", "pear"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QVERIFY(f.setTerm(term));
        QCOMPARE(f.model->searchTerm(), term);
        f.model->setSelectedItem(f.viewModel(selected));

        QVERIFY(f.keys.send(key(uint16_t(keyCode)), &f.historyWindow)); // swallowed
        QCOMPARE(f.selectedText(), selected); // the work waits for the next turn
        QTRY_COMPARE(f.selectedText(), expected);
    }

    // Deleting or replacing the selected entry moves the selection to a valid one:
    // the next result, else the previous, else none; the first result when the
    // selection was not among the results. No new search runs.
    void selectionLeavesRemovedEntry_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("replace"); // the capture replaces the entry, else Ctrl+Backspace
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("stored");

        const QStringList all{"pear", "apple 3", "apple 2", "apple 1"};
        QTest::newRow("delete second of three")
            << "apple" << "apple 2" << false << "apple 1" << QStringList{"apple 3", "apple 1"}
            << QStringList{"pear", "apple 3", "apple 1"};
        QTest::newRow("delete last") << "apple" << "apple 1" << false << "apple 2"
                                     << QStringList{"apple 3", "apple 2"} << QStringList{"pear", "apple 3", "apple 2"};
        QTest::newRow("delete only result") << "pear" << "pear" << false << "" << QStringList{}
                                            << QStringList{"apple 3", "apple 2", "apple 1"};
        QTest::newRow("delete selection outside results")
            << "apple" << "pear" << false << "apple 3" << QStringList{"apple 3", "apple 2", "apple 1"}
            << QStringList{"apple 3", "apple 2", "apple 1"};
        QTest::newRow("delete without selection")
            << "apple" << "" << false << "" << QStringList{"apple 3", "apple 2", "apple 1"} << all;
        QTest::newRow("replaced selection") << "apple" << "apple 2" << true << "apple 1"
                                            << QStringList{"apple 3", "apple 1"}
                                            << QStringList{"pear", "apple 3", "apple 1"};
        QTest::newRow("replaced last selection") << "apple" << "apple 1" << true << "apple 2"
                                                 << QStringList{"apple 3", "apple 2"}
                                                 << QStringList{"pear", "apple 3", "apple 2"};
        QTest::newRow("replaced selection outside results")
            << "apple" << "pear" << true << "apple 3" << QStringList{"apple 3", "apple 2", "apple 1"}
            << QStringList{"apple 3", "apple 2", "apple 1"};
    }

    void selectionLeavesRemovedEntry()
    {
        QFETCH(QString, term);
        QFETCH(QString, selected);
        QFETCH(bool, replace);
        QFETCH(QString, expected);
        QFETCH(QStringList, results);
        QFETCH(QStringList, stored);
        Fixture f;
        f.storeEntries({"apple 1", "apple 2", "apple 3", "pear"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QVERIFY(f.setTerm(term));
        QCOMPARE(f.model->searchTerm(), term);
        const ClipboardItemViewModelPtr target = f.viewModel(selected);
        f.model->setSelectedItem(target);
        QSignalSpy deleted(&f.notifications, &Notifications::itemDeleted);

        if (replace) {
            emit f.clipboard.duplicateItem(target->item());
        } else {
            QVERIFY(f.keys.send(key(deleteKey, command), &f.historyWindow));
            QCOMPARE(deleted.count(), 0); // not before the next turn
            QCOMPARE(f.store->count(), 4);
        }
        QTRY_COMPARE(f.store->texts(), stored);
        QTRY_COMPARE(deleted.count(), replace ? 0 : 1);
        QCOMPARE(f.itemTexts(), stored);
        QCOMPARE(f.resultTexts(), results);
        QCOMPARE(f.selectedText(), expected);
        QVERIFY(f.settle()); // no refresh comes to undo it
        QCOMPARE(f.resultTexts(), results);
        QCOMPARE(f.selectedText(), expected);
    }

    // A selection whose entry the trim removed stays until the refresh delivers;
    // meanwhile pasting or deleting it does nothing.
    void trimmedSelectionIsInert()
    {
        Fixture f;
        f.storeEntries({"old", "middle", "new"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QTRY_COMPARE(f.resultTexts(), (QStringList{"new", "middle", "old"}));
        f.model->setSelectedItem(f.viewModel("old"));
        f.settings.set(SettingsKeys::historySize, 2);
        f.store->log.clear();

        f.model->trimHistory();
        QCOMPARE(f.store->log, QStringList{"remove old"});
        QCOMPARE(f.selectedText(), "old"); // the refresh has not delivered yet
        f.model->pasteSelectedItem();
        f.model->pasteDigitItem(2);
        f.model->deleteSelectedItem();
        QVERIFY(f.clipboard.copies.isEmpty());
        QCOMPARE(f.store->log, QStringList{"remove old"});
        QCOMPARE(f.resultTexts(), (QStringList{"new", "middle", "old"}));
        QTRY_COMPARE(f.resultTexts(), (QStringList{"new", "middle"}));
        QCOMPARE(f.selectedText(), "new");
    }

    // Return pastes the selection, Ctrl+1...9 the n-th result whatever is selected,
    // both through the entry's view model; the paste count is written as an update.
    void returnAndDigitsPaste_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("optionHeld");
        QTest::addColumn<QString>("pasted"); // "" for nothing

        // Results with no term: beta 5, beta 4, beta 3, alpha 2, alpha 1; "alpha": alpha 2, alpha 1.
        QTest::newRow("return") << "" << "beta 4" << int(returnKey) << false << "beta 4";
        QTest::newRow("return with left option") << "" << "beta 4" << int(returnKey) << true << "beta 4 plain";
        QTest::newRow("return without selection") << "zzz" << "" << int(returnKey) << false << "";
        QTest::newRow("ctrl+1") << "" << "beta 3" << 18 << false << "beta 5";
        QTest::newRow("ctrl+3, 5 results") << "" << "beta 5" << 20 << false << "beta 3";
        QTest::newRow("ctrl+3, 2 results") << "alpha" << "alpha 2" << 20 << false << "";
        QTest::newRow("ctrl+4 (21)") << "" << "beta 5" << 21 << false << "alpha 2";
        QTest::newRow("ctrl+5 (23)") << "" << "beta 5" << 23 << true << "alpha 1 plain";
        QTest::newRow("ctrl+6 (22), 5 results") << "" << "beta 5" << 22 << false << "";
        QTest::newRow("ctrl+9 (25), 5 results") << "" << "beta 5" << 25 << false << "";
    }

    void returnAndDigitsPaste()
    {
        QFETCH(QString, term);
        QFETCH(QString, selected);
        QFETCH(int, keyCode);
        QFETCH(bool, optionHeld);
        QFETCH(QString, pasted);
        Fixture f;
        f.storeEntries({"alpha 1", "alpha 2", "beta 3", "beta 4", "beta 5"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QVERIFY(f.setTerm(term));
        QCOMPARE(f.model->searchTerm(), term);
        f.model->setSelectedItem(f.viewModel(selected));
        if (optionHeld) {
            QVERIFY(f.keys.send(key(leftOptionKey, option, KeyEvent::Type::flagsChanged), &f.historyWindow));
            QTRY_VERIFY(f.model->isOptionPressed());
        }

        const uint32_t flags = (keyCode == returnKey ? 0 : command) | (optionHeld ? option : 0);
        QVERIFY(f.keys.send(key(uint16_t(keyCode), flags), &f.historyWindow)); // swallowed even when nothing pastes
        QCOMPARE(f.clipboard.copies.size(), 0); // the work waits for the next turn
        QVERIFY(f.settle());
        QCOMPARE(f.pastes(), pasted.isEmpty() ? QStringList() : QStringList{pasted});
        QCOMPARE(f.clipboard.pasteCalls, pasted.isEmpty() ? 0 : 1);
        if (!pasted.isEmpty()) {
            const QString text = pasted.section(' ', 0, 1);
            QCOMPARE(f.viewModel(text)->item()->timesPasted(), 1);
            QCOMPARE(f.store->log, QStringList{"update " + text});
        } else {
            QVERIFY(f.store->log.isEmpty());
        }
    }

    // A key pressed right after typing acts on the results of what was typed, not
    // on those of the term before it: a term still waiting out the debounce is
    // searched at once, and the key's work (and the keys after it) waits for that
    // search's results, as it does for a search still running.
    void keysRightAfterTypingActOnTypedTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("searching"); // the wait is over, the search still runs
        QTest::addColumn<QStringList>("keys"); // "return", "ctrl+<key code>", "down", "up", "delete", "quick<n>"
        QTest::addColumn<QStringList>("storeLog"); // a paste updates its entry, a deletion removes it
        QTest::addColumn<QString>("selected");

        // Before typing: beta 5, beta 4, beta 3, alpha 2, alpha 1, beta 5 selected.
        // "alpha": alpha 2, alpha 1.
        const QStringList nothing;
        QTest::newRow("return") << "alpha" << false << QStringList{"return"} << QStringList{"update alpha 2"} << "alpha 2";
        QTest::newRow("ctrl+1") << "alpha" << false << QStringList{"ctrl+18"} << QStringList{"update alpha 2"} << "alpha 2";
        QTest::newRow("ctrl+2") << "alpha" << false << QStringList{"ctrl+19"} << QStringList{"update alpha 1"} << "alpha 2";
        QTest::newRow("ctrl+3, 2 results") << "alpha" << false << QStringList{"ctrl+20"} << nothing << "alpha 2";
        QTest::newRow("return, no match") << "zzz" << false << QStringList{"return"} << nothing << "";
        QTest::newRow("down, return") << "alpha" << false << QStringList{"down", "return"}
                                      << QStringList{"update alpha 1"} << "alpha 1";
        QTest::newRow("return, down") << "alpha" << false << QStringList{"return", "down"}
                                      << QStringList{"update alpha 2"} << "alpha 1";
        QTest::newRow("up") << "alpha" << false << QStringList{"up"} << nothing << "alpha 1";
        QTest::newRow("ctrl+delete") << "alpha" << false << QStringList{"delete"} << QStringList{"remove alpha 2"}
                                     << "alpha 1";
        QTest::newRow("quick paste 2") << "alpha" << false << QStringList{"quick2"} << QStringList{"update alpha 1"}
                                       << "alpha 2";
        QTest::newRow("return, search running") << "alpha" << true << QStringList{"return"}
                                                << QStringList{"update alpha 2"} << "alpha 2";
        QTest::newRow("ctrl+2, search running") << "alpha" << true << QStringList{"ctrl+19"}
                                                << QStringList{"update alpha 1"} << "alpha 2";
    }

    void keysRightAfterTypingActOnTypedTerm()
    {
        QFETCH(QString, term);
        QFETCH(bool, searching);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, storeLog);
        QFETCH(QString, selected);
        // Workers of the searches started once the probe is set wait at their first
        // entry until let go; a failing check lets them go before the fixture ends.
        QSemaphore letGo;
        Fixture f;
        const auto release = qScopeGuard([&letGo] { letGo.release(); });
        f.backend.setValue("quickPaste", true);
        f.storeEntries({"alpha 1", "alpha 2", "beta 3", "beta 4", "beta 5"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QTRY_COMPARE(f.selectedText(), "beta 5");
        QVERIFY(f.settle());

        if (searching)
            f.searchManager.setRowProbe([&letGo](qsizetype) {
                letGo.acquire();
                letGo.release();
            });
        f.search.setSearchTerm(term);
        if (searching)
            QVERIFY(f.debounce->fire());
        for (const QString &name : std::as_const(keys)) {
            if (name.startsWith("quick")) {
                QCOMPARE(f.hotKeys.trigger("quickPaste" + name.mid(5)), 1);
                continue;
            }
            const KeyEvent event = name == "return" ? key(returnKey)
                : name == "down"                    ? key(downKey)
                : name == "up"                      ? key(upKey)
                : name == "delete"                  ? key(deleteKey, command)
                                                    : key(uint16_t(name.mid(5).toInt()), command);
            QVERIFY(f.keys.send(event, &f.historyWindow));
        }
        if (searching) {
            // The keys' work has had its turn; the results of the term are still to come.
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::sendPostedEvents();
            QVERIFY(f.store->log.isEmpty());
            letGo.release();
        }
        QVERIFY(f.settle());
        QCOMPARE(f.store->log, storeLog);
        QVERIFY(!f.debounce->isActive());
        QCOMPARE(f.model->searchTerm(), term);
        QCOMPARE(f.clipboard.pasteCalls, storeLog.filter("update").size());
        QCOMPARE(f.selectedText(), selected);
    }

    // Work queued by a key dies with the model.
    void queuedWorkDroppedWithModel()
    {
        Fixture f;
        f.storeEntries({"a"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QTRY_COMPARE(f.selectedText(), "a");
        QVERIFY(f.keys.send(key(returnKey), &f.historyWindow));
        QVERIFY(f.keys.send(key(deleteKey, command), &f.historyWindow));
        QSignalSpy deleted(&f.notifications, &Notifications::itemDeleted);
        f.model.reset();
        QVERIFY(f.settle());
        QVERIFY(f.clipboard.copies.isEmpty());
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(f.store->count(), 1);
        QVERIFY(!f.keys.send(key(returnKey), &f.historyWindow));
    }

    // The history's keys do nothing in other windows of the program: the event goes
    // on to that window. The preview window counts as the history's own.
    void keysActOnlyInHistoryWindows_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<int>("type");

        QTest::newRow("return") << int(returnKey) << 0u << int(KeyEvent::Type::keyDown);
        QTest::newRow("ctrl+1") << 18 << command << int(KeyEvent::Type::keyDown);
        QTest::newRow("ctrl+backspace") << int(deleteKey) << command << int(KeyEvent::Type::keyDown);
        QTest::newRow("down") << int(downKey) << 0u << int(KeyEvent::Type::keyDown);
        QTest::newRow("up") << int(upKey) << 0u << int(KeyEvent::Type::keyDown);
        QTest::newRow("left option") << int(leftOptionKey) << option << int(KeyEvent::Type::flagsChanged);
    }

    void keysActOnlyInHistoryWindows()
    {
        QFETCH(int, keyCode);
        QFETCH(uint32_t, flags);
        QFETCH(int, type);
        Fixture f;
        f.storeEntries({"a", "b", "c"});
        f.scope.windows = {&f.historyWindow, &f.previewWindow};
        f.build();
        QTRY_COMPARE(f.selectedText(), "c");
        f.model->setSelectedItem(f.viewModel("b"));
        QSignalSpy deleted(&f.notifications, &Notifications::itemDeleted);
        const KeyEvent event = key(uint16_t(keyCode), flags, KeyEvent::Type(type));

        for (QWindow *elsewhere : {&f.settingsWindow, static_cast<QWindow *>(nullptr)}) {
            QVERIFY(!f.keys.send(event, elsewhere));
            QVERIFY(f.settle());
            QVERIFY(f.clipboard.copies.isEmpty());
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(f.store->count(), 3);
            QCOMPARE(f.selectedText(), "b");
            QVERIFY(!f.model->isOptionPressed());
        }

        QVERIFY(f.keys.send(event, &f.previewWindow));
        QVERIFY(f.settle());
        const bool changed = !f.clipboard.copies.isEmpty() || deleted.count() == 1 || f.selectedText() != "b"
            || f.model->isOptionPressed();
        QVERIFY2(changed, "the same key acts in the preview window");
    }

    // Left Option held in the history window and let go in another of the program's
    // windows (a context menu, the settings): the Option state ends with it, or the
    // next Return in the history would paste with the formatting inverted. The
    // release still goes on to that window.
    void optionReleasedElsewhereEndsOptionState()
    {
        Fixture f;
        f.storeEntries({"text"});
        f.scope.windows = {&f.historyWindow};
        f.build();
        QTRY_COMPARE(f.selectedText(), "text");

        QVERIFY(f.keys.send(key(leftOptionKey, option, KeyEvent::Type::flagsChanged), &f.historyWindow));
        QTRY_VERIFY(f.model->isOptionPressed());
        QVERIFY(!f.keys.send(key(leftOptionKey, 0, KeyEvent::Type::flagsChanged), &f.settingsWindow));
        QTRY_VERIFY(!f.model->isOptionPressed());

        QVERIFY(f.keys.send(key(returnKey), &f.historyWindow));
        QTRY_COMPARE(f.pastes(), QStringList{"text"});
    }

    // The real key path: Ctrl+Backspace in the history window deletes the selection
    // and never reaches the search field; in the settings window it is that field's
    // delete-word, and Return, Ctrl+1 and Down paste and move nothing.
    void realKeysInTheirWindows()
    {
        Fixture f;
        f.storeEntries({"a", "b", "c"});
        QtLocalKeyMonitor monitor;
        Windows windows(f.scope);
        f.build(&monitor);
        QTRY_COMPARE(f.selectedText(), "c");
        QSignalSpy deleted(&f.notifications, &Notifications::itemDeleted);

        QVERIFY(windows.activate(windows.settingsWidget, windows.settingsField));
        Windows::returnKey(windows.settingsWidget);
        Windows::ctrl1(windows.settingsWidget);
        Windows::down(windows.settingsWidget);
        Windows::ctrlBackspace(windows.settingsWidget);
        QVERIFY(f.settle());
        QCOMPARE(windows.settingsField->text(), "abc "); // the field had the key
        QVERIFY(f.clipboard.copies.isEmpty());
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(f.store->count(), 3);
        QCOMPARE(f.selectedText(), "c");

        QVERIFY(windows.activate(windows.history, windows.searchField));
        Windows::ctrlBackspace(windows.history);
        QTRY_COMPARE(deleted.count(), 1);
        QCOMPARE(windows.searchField->text(), "abc def");
        QCOMPARE(f.store->texts(), (QStringList{"b", "a"}));
        QCOMPARE(f.selectedText(), "b");

        Windows::down(windows.preview);
        QTRY_COMPARE(f.selectedText(), "a");
        Windows::ctrl1(windows.history);
        QTRY_COMPARE(f.pastes(), QStringList{"b"});

        // No selection: still swallowed and announced, nothing deleted.
        f.model->setSelectedItem(nullptr);
        Windows::ctrlBackspace(windows.history);
        QTRY_COMPARE(deleted.count(), 2);
        QCOMPARE(f.store->count(), 2);
        QCOMPARE(windows.searchField->text(), "abc def");
    }

    // Only the left Alt key sets the Option state, from its own press to its own
    // release, whatever the right one does; Return pastes with the state of the moment.
    void leftAltFlipsPlainPasting_data()
    {
        QTest::addColumn<QList<AltEvent>>("events");
        QTest::addColumn<QList<bool>>("pressed"); // after each event

        const AltEvent leftDown{true, true}, leftUp{true, false}, rightDown{false, true}, rightUp{false, false};
        QTest::newRow("left") << QList<AltEvent>{leftDown, leftUp} << QList<bool>{true, false};
        QTest::newRow("right alone") << QList<AltEvent>{rightDown, rightUp} << QList<bool>{false, false};
        QTest::newRow("left, right, left up, right up")
            << QList<AltEvent>{leftDown, rightDown, leftUp, rightUp} << QList<bool>{true, true, false, false};
        QTest::newRow("left, right, right up, left up")
            << QList<AltEvent>{leftDown, rightDown, rightUp, leftUp} << QList<bool>{true, true, true, false};
        QTest::newRow("right, left, left up, right up")
            << QList<AltEvent>{rightDown, leftDown, leftUp, rightUp} << QList<bool>{false, true, false, false};
    }

    void leftAltFlipsPlainPasting()
    {
        QFETCH(QList<AltEvent>, events);
        QFETCH(QList<bool>, pressed);
        Fixture f;
        f.storeEntries({"text"});
        QtLocalKeyMonitor monitor;
        Windows windows(f.scope);
        f.build(&monitor);
        QTRY_COMPARE(f.selectedText(), "text");
        QVERIFY(windows.activate(windows.history, windows.searchField));

        bool leftHeld = false, rightHeld = false;
        QStringList expected;
        for (qsizetype i = 0; i < events.size(); ++i) {
            const AltEvent &alt = events.at(i);
            sendAlt(windows.history, alt, leftHeld || rightHeld);
            (alt.left ? leftHeld : rightHeld) = alt.press;
            QVERIFY(f.settle());
            QCOMPARE(f.model->isOptionPressed(), pressed.at(i));
            Windows::returnKey(windows.history, leftHeld || rightHeld ? 0x8 : 0x0);
            expected << (pressed.at(i) ? "text plain" : "text");
            QTRY_COMPARE(f.pastes(), expected);
        }
    }

    // Quick paste 1 to 3 paste the first three current results, without the Option
    // flag, only while `quickPaste` is on; the setting is followed as it changes.
    void quickPasteFollowsSetting()
    {
        Fixture f;
        f.storeEntries({"c", "b", "a"});
        f.build();
        QTRY_COMPARE(f.resultTexts(), (QStringList{"a", "b", "c"}));
        QVERIFY(!f.hotKeys.isEnabled("quickPaste1"));
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 0);
        QVERIFY(f.clipboard.copies.isEmpty());

        f.settings.set(SettingsKeys::quickPaste, true);
        for (const char *name : {"quickPaste1", "quickPaste2", "quickPaste3"})
            QVERIFY(f.hotKeys.isLive(name));
        f.model->setOptionPressed(true);
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 1);
        QCOMPARE(f.hotKeys.trigger("quickPaste3"), 1);
        QCOMPARE(f.pastes(), (QStringList{"a", "c"})); // at once, never plain

        QVERIFY(f.setTerm("b"));
        QTRY_COMPARE(f.resultTexts(), QStringList{"b"});
        QCOMPARE(f.hotKeys.trigger("quickPaste2"), 1);
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 1);
        QCOMPARE(f.pastes(), (QStringList{"a", "c", "b"}));

        f.settings.set(SettingsKeys::quickPaste, false);
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 0);
        QCOMPARE(f.pastes().size(), 3);
    }

    // Switched on before the model exists: the names are live from the start and
    // given back when the model goes.
    void quickPasteOnFromStart()
    {
        Fixture f;
        f.backend.setValue("quickPaste", true);
        f.storeEntries({"a"});
        f.build();
        for (const char *name : {"quickPaste1", "quickPaste2", "quickPaste3"})
            QVERIFY(f.hotKeys.isLive(name));
        QTRY_COMPARE(f.resultTexts(), QStringList{"a"});
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 1);
        QCOMPARE(f.pastes(), QStringList{"a"});
        f.model.reset();
        for (const char *name : {"quickPaste1", "quickPaste2", "quickPaste3"})
            QVERIFY(!f.hotKeys.isEnabled(name));
        QCOMPARE(f.hotKeys.trigger("quickPaste1"), 0);
    }

    // Each subscription traces its events under its label, by identifier only:
    // neither the copied text nor the search term appears in any line.
    void subscriptionsTraceWithoutContent()
    {
        LineCapture lines;
        {
            Fixture f;
            f.build();
            const ClipboardItemPtr secret = f.entry("s3cret-copy", 1);
            emit f.clipboard.newItem(secret);
            QTRY_COMPARE(f.itemTexts(), QStringList{"s3cret-copy"});
            QVERIFY(f.setTerm("s3cret-term"));
            QTRY_COMPARE(f.model->searchTerm(), "s3cret-term");
            emit f.clipboard.duplicateItem(secret);
            QTRY_VERIFY(f.model->items().isEmpty());
        }
        const QString id = QStringLiteral("entry ");
        for (const QString label : {"ClipboardNewItemReceiver", "ClipboardDuplicateItemReceiver", "DebouncedSearchTerm"}) {
            const QStringList traced = lines.linesStartingWith(label + ": ");
            QVERIFY2(traced.size() >= 4, qPrintable(label));
            QCOMPARE(traced.first(), label + ": receive subscription");
            QVERIFY(traced.filter("receive value").size() >= 1);
            QVERIFY(traced.contains(label + ": receive cancel"));
        }
        QVERIFY(lines.linesStartingWith("ClipboardNewItemReceiver: receive value: entry ").size() == 1);
        QCOMPARE(lines.linesStartingWith("DebouncedSearchTerm: receive value").size(), 2); // current value, then the term
        for (const QString &line : lines.lines())
            QVERIFY2(!line.contains("s3cret"), qPrintable(line));
    }
};

QTEST_MAIN(TestClipboardViewModel)
#include "tst_clipboardviewmodel.moc"
