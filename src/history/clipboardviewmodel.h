#pragma once

#include "history/baseeventmanager.h"
#include "history/clipboarditempublisher.h"
#include "history/clipboarditemviewmodel.h"
#include "history/searchresult.h"
#include "vocabulary/clipboarditem.h"
#include "vocabulary/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

class ClipboardManaging;
class ContextProvider;
class HistoryWindowScope;
class HotKeyRegistrar;
class LocalKeyMonitor;
class ModelContext;
class Notifications;
class SearchManager;
class SearchViewModel;
class Settings;
class SnipwiseManager;
class Workspace;

using ClipboardSearchResult = SearchResult<ClipboardItemViewModel>;
using ClipboardSearchResults = QList<ClipboardSearchResult>;

// The model behind the history window: a view model for every stored entry
// (`items`, newest first), the results of the current search (`filteredItems`),
// the selected entry and whether the left Option key is held.
//
// It keeps the store and the list in step with the capture, trims the history to
// `historySize` half a second after a load, a new entry or a change of that
// setting (and sleeps otherwise), acts on the history's keys while the history or
// preview window is the one receiving them, and owns the three quick-paste hot keys.
// Main thread only.
class ClipboardViewModel : public BaseEventManager
{
    Q_OBJECT
    Q_PROPERTY(ClipboardSearchResults filteredItems READ filteredItems NOTIFY filteredItemsChanged)
    Q_PROPERTY(ClipboardItemViewModelPtr selectedItem READ selectedItem WRITE setSelectedItem NOTIFY selectedItemChanged)
    Q_PROPERTY(bool isOptionPressed READ isOptionPressed WRITE setOptionPressed NOTIFY isOptionPressedChanged)
public:
    struct Collaborators
    {
        LocalKeyMonitor &keyMonitor;
        ClipboardManaging &clipboard;
        ClipboardItemPublisher publisher; // new and replaced entries of `clipboard`
        ContextProvider &contextProvider;
        SearchViewModel &searchViewModel;
        SearchManager &searchManager;
        const SnipwiseManager &snipwiseManager;
        Settings &settings;
        Notifications &notifications;
        HotKeyRegistrar &hotKeys;
        Workspace &workspace;
        const HistoryWindowScope &windowScope;
    };

    static constexpr int cleanupIntervalMs = 500;

    explicit ClipboardViewModel(const Collaborators &collaborators, QObject *parent = nullptr);
    ~ClipboardViewModel() override;

    const QList<ClipboardItemViewModelPtr> &items() const { return m_items; }
    ClipboardSearchResults filteredItems() const { return m_filteredItems; }
    ClipboardItemViewModelPtr selectedItem() const { return m_selectedItem; }
    // A click on a row.
    void setSelectedItem(const ClipboardItemViewModelPtr &item);
    bool isOptionPressed() const { return m_isOptionPressed; }
    // Cleared by the window manager each time the history window opens.
    void setOptionPressed(bool pressed);
    // The last debounced search term received; the window manager clears it on opening.
    QString searchTerm() const { return m_searchTerm; }
    void setSearchTerm(const QString &term) { m_searchTerm = term; }

    // The number of entries kept: `historySize`, or its default when the stored
    // value is unreadable or below 1 (a hand-edited 0 must not empty the history).
    int effectiveHistorySize() const;

    void selectFirstItem();
    void selectNextItem();
    void selectPreviousItem();
    // Empties the store and the list; on failure both stay as they were.
    Status deleteAllItems();
    // Searches `items` for `searchTerm` off the main thread; the results replace
    // `filteredItems` later, and the first result becomes the selection.
    void refreshFilteredItems();
    void loadItems();
    void trimHistory();
    // Stores a new entry and lists it first. The stored entries it replaces (handed
    // to removeItem just before) leave the store in the same commit. The list does
    // not wait for the write: newItemWritten says when it is over.
    void insertItem(const ClipboardItemPtr &item);
    // Drops the view model of a stored entry a new one replaces; the entry itself
    // leaves the store with its successor's insertion, or alone on the next turn
    // when no successor follows.
    void removeItem(const ClipboardItemPtr &item);
    void deleteSelectedItem();
    void deleteSelectedItemAndNotify();
    void pasteSelectedItem();
    void pasteDigitItem(int index);
    void pasteItem(int index);
    void updateOptionPressed(uint32_t modifierFlags);

    bool handleAction(KeyAction action, const KeyEvent &event, QWindow *window) override;

signals:
    void filteredItemsChanged();
    void selectedItemChanged();
    void isOptionPressedChanged();
    // The store's write of a new entry is over: committed, or failed (said in a line).
    void newItemWritten(const ClipboardItemPtr &item);

private slots:
    void cleanUpHistory();

private:
    void scheduleCleanUp();
    void setupSubscriptions(const ClipboardItemPublisher &publisher);
    void registerQuickPasteHotKeys();
    void applyQuickPaste();
    void receiveSearchTerm(const QString &term);
    void deliverResults(ClipboardSearchResults results);
    // After a search: the first result becomes the selection unless it is the selection already.
    void selectFirstResultWhenNew();
    // Key work runs in the order of its keys. Work on the results (paste, move,
    // delete) acts on the results of what was typed before its key: a term still in
    // the debounce's wait is delivered at once, and the work (with the keys after
    // it) waits until that term's results have arrived.
    void queueKeyWork(bool needsTypedTerm, std::function<void()> work);
    // The same, from a later turn of the event loop.
    void postKeyWork(bool needsTypedTerm, std::function<void()> work);
    void runKeyWork();
    // Left Option's state from a modifier change of either Option key.
    bool recordOptionKeys(const KeyEvent &event);

    // Whether the view model is still one of `items` (its entry still stored).
    bool isListed(const ClipboardItemViewModelPtr &item) const;
    qsizetype indexInItems(const ClipboardItemViewModel &item) const;
    qsizetype indexInResults(const ClipboardItemViewModel &item) const;
    // The selection after the result at `position` leaves the list: the next one,
    // else the one before, else none.
    ClipboardItemViewModelPtr neighbourOf(qsizetype position) const;
    // The view model leaves `items` and the results; a selection on it moves on.
    void dropViewModel(ClipboardItemViewModelPtr item);
    void setFilteredItems(ClipboardSearchResults results);
    ClipboardItemViewModelPtr makeViewModel(const ClipboardItemPtr &item);
    // Pastes the result at `index`, when there is one and it is still listed.
    void pasteResult(int index, bool optionPressed);
    // Deletes replaced entries no successor came for.
    void deleteReplacedItems();

    ClipboardManaging &m_clipboard;
    SearchManager &m_searchManager;
    const SnipwiseManager &m_snipwiseManager;
    SearchViewModel &m_searchViewModel;
    ModelContext &m_context;
    Settings &m_settings;
    Notifications &m_notifications;
    HotKeyRegistrar &m_hotKeys;
    Workspace &m_workspace;
    const HistoryWindowScope &m_windowScope;
    ClipboardItemViewModel::Services m_services;

    QTimer m_cleanupTimer;
    QList<ClipboardItemViewModelPtr> m_items;
    // Replaced entries still stored, waiting for their successor (see removeItem).
    QList<ClipboardItemPtr> m_replaced;
    QString m_searchTerm;
    // A term has been received and its search has not delivered yet.
    bool m_awaitingTermResults = false;
    struct KeyWork
    {
        bool needsTypedTerm = false;
        std::function<void()> run;
    };
    QList<KeyWork> m_keyWork;
    ClipboardSearchResults m_filteredItems;
    ClipboardItemViewModelPtr m_selectedItem;
    bool m_isOptionPressed = false;

    // Which Option keys the key events say are down (see recordOptionKeys).
    bool m_leftOptionDown = false;
    bool m_rightOptionDown = false;
    // The last below-1 `historySize` reported, so that every trim does not say it again.
    mutable std::optional<int> m_reportedHistorySize;
};
