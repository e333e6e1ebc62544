#include "history/clipboardviewmodel.h"

#include "core/clipboardmanaging.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "history/historywindowscope.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
#include "platform/hotkeyregistrar.h"
#include "platform/modelcontext.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/hotkeynames.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace {

const QString newItemLabel = QStringLiteral("ClipboardNewItemReceiver");
const QString duplicateItemLabel = QStringLiteral("ClipboardDuplicateItemReceiver");
const QString searchTermLabel = QStringLiteral("DebouncedSearchTerm");

// One trace line per event of a subscription: its label, then what happened.
// Entries appear by identifier only; neither content nor the search term is written.
void trace(const QString &label, const QString &event)
{
    diagnostics::line(label + QStringLiteral(": ") + event);
}

QString entryId(const ClipboardItemPtr &item)
{
    return item ? item->id().toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("none");
}

QString quickPasteName(int index)
{
    return QString::fromLatin1(HotKeyNames::quickPasteNames[size_t(index)].name);
}

} // namespace

ClipboardViewModel::ClipboardViewModel(const Collaborators &collaborators, QObject *parent)
    : BaseEventManager(collaborators.keyMonitor, parent)
    , m_clipboard(collaborators.clipboard)
    , m_searchManager(collaborators.searchManager)
    , m_snipwiseManager(collaborators.snipwiseManager)
    , m_searchViewModel(collaborators.searchViewModel)
    , m_context(collaborators.contextProvider.context())
    , m_settings(collaborators.settings)
    , m_notifications(collaborators.notifications)
    , m_hotKeys(collaborators.hotKeys)
    , m_workspace(collaborators.workspace)
    , m_windowScope(collaborators.windowScope)
    , m_services{m_clipboard, m_snipwiseManager, m_settings, m_context, m_workspace}
{
    // The trim runs half a second after what can make the history too long (a load,
    // a new entry, a smaller `historySize`), and sleeps otherwise.
    m_cleanupTimer.setParent(this);
    m_cleanupTimer.setObjectName(QStringLiteral("cleanupTimer"));
    m_cleanupTimer.setSingleShot(true);
    m_cleanupTimer.setInterval(cleanupIntervalMs);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &ClipboardViewModel::cleanUpHistory);
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::historySize.key())
            scheduleCleanUp();
    });

    setupSubscriptions(collaborators.publisher);
    registerQuickPasteHotKeys();
    loadItems();
    scheduleCleanUp();

    // Last: no key reaches the model before it is complete.
    installEventMonitor();
}

ClipboardViewModel::~ClipboardViewModel()
{
    // Directly: work queued with the dying model as context would be dropped.
    for (int i = 0; i < int(HotKeyNames::quickPasteNames.size()); ++i)
        m_hotKeys.setEnabled(quickPasteName(i), false);
    for (const QString &label : {newItemLabel, duplicateItemLabel, searchTermLabel})
        trace(label, QStringLiteral("receive cancel"));
    removeEventMonitor();
}

void ClipboardViewModel::setupSubscriptions(const ClipboardItemPublisher &publisher)
{
    const QString subscribed = QStringLiteral("receive subscription");
    const QString demand = QStringLiteral("request unlimited");

    trace(newItemLabel, subscribed);
    publisher.onNewItem(this, [this](const ClipboardItemPtr &item) {
        trace(newItemLabel, QStringLiteral("receive value: entry ") + entryId(item));
        if (item) {
            insertItem(item);
            scheduleCleanUp();
        }
    });
    trace(newItemLabel, demand);

    trace(duplicateItemLabel, subscribed);
    publisher.onDuplicateItem(this, [this](const ClipboardItemPtr &item) {
        trace(duplicateItemLabel, QStringLiteral("receive value: entry ") + entryId(item));
        if (item)
            removeItem(item);
    });
    trace(duplicateItemLabel, demand);

    if (QObject *sender = publisher.sender()) {
        connect(sender, &QObject::destroyed, this, [] {
            trace(newItemLabel, QStringLiteral("receive finished"));
            trace(duplicateItemLabel, QStringLiteral("receive finished"));
        });
    }

    trace(searchTermLabel, subscribed);
    connect(&m_searchViewModel, &SearchViewModel::debouncedSearchTermChanged, this,
            &ClipboardViewModel::receiveSearchTerm);
    connect(&m_searchViewModel, &QObject::destroyed, this,
            [] { trace(searchTermLabel, QStringLiteral("receive finished")); });
    trace(searchTermLabel, demand);
    // The current term first, then every assignment.
    receiveSearchTerm(m_searchViewModel.debouncedSearchTerm());
}

void ClipboardViewModel::receiveSearchTerm(const QString &term)
{
    trace(searchTermLabel, QStringLiteral("receive value"));
    m_searchTerm = term;
    m_awaitingTermResults = true;
    refreshFilteredItems();
}

void ClipboardViewModel::registerQuickPasteHotKeys()
{
    // The setting first, so that a name the user never turned on takes no keys at all.
    applyQuickPaste();
    for (int i = 0; i < int(HotKeyNames::quickPasteNames.size()); ++i)
        m_hotKeys.onKeyUp(quickPasteName(i), this, [this, i] { queueKeyWork(true, [this, i] { pasteItem(i); }); });
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::quickPaste.key())
            applyQuickPaste();
    });
}

void ClipboardViewModel::applyQuickPaste()
{
    const bool enabled = m_settings.get(SettingsKeys::quickPaste);
    for (int i = 0; i < int(HotKeyNames::quickPasteNames.size()); ++i)
        m_hotKeys.setEnabled(quickPasteName(i), enabled);
}

// --- Properties ---

void ClipboardViewModel::setSelectedItem(const ClipboardItemViewModelPtr &item)
{
    // View models are never copied, so the same object is the same identity.
    if (m_selectedItem == item)
        return;
    m_selectedItem = item;
    emit selectedItemChanged();
}

void ClipboardViewModel::setOptionPressed(bool pressed)
{
    if (m_isOptionPressed == pressed)
        return;
    m_isOptionPressed = pressed;
    emit isOptionPressedChanged();
}

void ClipboardViewModel::setFilteredItems(ClipboardSearchResults results)
{
    m_filteredItems = std::move(results);
    emit filteredItemsChanged();
}

int ClipboardViewModel::effectiveHistorySize() const
{
    // An unreadable value already reads as the default.
    const int size = m_settings.get(SettingsKeys::historySize);
    if (size >= 1)
        return size;
    const int fallback = m_settings.registeredDefault(SettingsKeys::historySize.key()).toInt();
    if (m_reportedHistorySize != size) {
        m_reportedHistorySize = size;
        diagnostics::line(QStringLiteral("ClipboardViewModel: historySize %1 is below 1; keeping %2 entries")
                              .arg(size)
                              .arg(fallback));
    }
    return fallback;
}

// --- Store operations ---

ClipboardItemViewModelPtr ClipboardViewModel::makeViewModel(const ClipboardItemPtr &item)
{
    return std::make_shared<ClipboardItemViewModel>(item, m_services);
}

void ClipboardViewModel::insertItem(const ClipboardItemPtr &item)
{
    // A re-copy deletes the stored duplicate and stores its successor in one commit:
    // a failure or a kill between the two must not lose the entry.
    const QList<ClipboardItemPtr> replaced = std::exchange(m_replaced, {});
    m_items.prepend(makeViewModel(item));
    QPointer<ClipboardViewModel> self(this);
    m_context.storeNew(replaced, item, [self, item](const Status &stored) {
        if (!stored)
            diagnostics::line(QStringLiteral("ClipboardViewModel: could not store entry ") + entryId(item)
                              + QStringLiteral(": ") + stored.error());
        if (self)
            emit self->newItemWritten(item);
    });
    refreshFilteredItems();
}

void ClipboardViewModel::removeItem(const ClipboardItemPtr &item)
{
    // The capture publishes the replaced entries and their successor from one call,
    // so the successor's delivery is queued already: a call queued now runs after it.
    if (m_replaced.isEmpty())
        QMetaObject::invokeMethod(this, &ClipboardViewModel::deleteReplacedItems, Qt::QueuedConnection);
    m_replaced.append(item);
    // By the entry's identity: two stored entries may hold equal data.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&item](const ClipboardItemViewModelPtr &vm) {
        return vm->item()->id() == item->id();
    });
    if (found == m_items.cend())
        return;
    dropViewModel(*found);
}

void ClipboardViewModel::deleteReplacedItems()
{
    for (const ClipboardItemPtr &item : std::exchange(m_replaced, {})) {
        if (const Status removed = m_context.remove(item); !removed)
            diagnostics::line(QStringLiteral("ClipboardViewModel: could not delete replaced entry ") + entryId(item)
                              + QStringLiteral(": ") + removed.error());
    }
}

void ClipboardViewModel::loadItems()
{
    const Result<QList<ClipboardItemPtr>> fetched = m_context.fetchAll();
    if (!fetched) {
        diagnostics::line(QStringLiteral("ClipboardViewModel: could not fetch clipboard items from store: ")
                          + fetched.error());
        return;
    }
    // The store answers newest first, later inserts first among equal dates.
    QList<ClipboardItemViewModelPtr> loaded;
    loaded.reserve(fetched->size() + m_items.size());
    for (const ClipboardItemPtr &item : *fetched)
        loaded.append(makeViewModel(item));
    loaded.append(m_items);
    m_items = std::move(loaded);
    refreshFilteredItems();
    diagnostics::line(QStringLiteral("Total clipboard items in history = ") + QString::number(m_items.size()));
}

void ClipboardViewModel::scheduleCleanUp()
{
    // A trim already due comes soon enough: it is not put off.
    if (!m_cleanupTimer.isActive())
        m_cleanupTimer.start();
}

void ClipboardViewModel::cleanUpHistory()
{
    trimHistory();
}

void ClipboardViewModel::trimHistory()
{
    const qsizetype count = m_items.size();
    const qsizetype excess = std::clamp<qsizetype>(count - effectiveHistorySize(), 0, count);
    if (excess < 1)
        return;

    const QList<ClipboardItemViewModelPtr> oldest = m_items.mid(count - excess);
    int failures = 0;
    QString firstError;
    for (const ClipboardItemViewModelPtr &vm : oldest) {
        if (const Status removed = m_context.remove(vm->item()); !removed && failures++ == 0)
            firstError = removed.error();
    }
    if (failures > 0)
        diagnostics::line(QStringLiteral("ClipboardViewModel: could not delete %1 trimmed entries from store: ")
                              .arg(failures)
                          + firstError);
    m_items.remove(count - excess, excess);
    // The results and the selection follow when the refresh delivers; until then
    // the removed entries are no longer listed, so no key acts on them.
    refreshFilteredItems();
}

Status ClipboardViewModel::deleteAllItems()
{
    // One delete: either every entry is gone from the store, or none is and the
    // list stays as it is, so a failed clear never looks done.
    if (const Status removed = m_context.removeAll(); !removed) {
        diagnostics::line(QStringLiteral("could not delete all items: ") + removed.error());
        return removed;
    }
    m_items.clear();
    refreshFilteredItems();
    return Status();
}

void ClipboardViewModel::deleteSelectedItem()
{
    const ClipboardItemViewModelPtr selected = m_selectedItem;
    // A selection whose entry is gone already (trimmed, replaced) has nothing left to delete.
    if (!selected || !isListed(selected))
        return;
    if (const Status removed = m_context.remove(selected->item()); !removed)
        diagnostics::line(QStringLiteral("ClipboardViewModel: could not delete entry ") + entryId(selected->item())
                          + QStringLiteral(": ") + removed.error());
    dropViewModel(selected);
}

void ClipboardViewModel::dropViewModel(ClipboardItemViewModelPtr item)
{
    // `item` keeps the view model alive while the lists let go of it.
    const bool wasSelected = m_selectedItem && m_selectedItem->id() == item->id();
    const qsizetype position = indexInResults(*item);
    if (position >= 0) {
        const ClipboardItemViewModelPtr neighbour = neighbourOf(position);
        m_filteredItems.removeAt(position);
        emit filteredItemsChanged();
        if (wasSelected)
            setSelectedItem(neighbour);
    } else if (wasSelected) {
        // Not among the results: a selection must not stay on a removed entry.
        selectFirstItem();
    }
    if (const qsizetype index = indexInItems(*item); index >= 0)
        m_items.removeAt(index);
}

// --- Search ---

void ClipboardViewModel::refreshFilteredItems()
{
    // The manager drops the delivery of any search still running.
    QPointer<ClipboardViewModel> self(this);
    m_searchManager.search<ClipboardItemViewModel>(m_items, m_searchTerm,
                                                   [self](ClipboardSearchResults results) {
                                                       if (self)
                                                           self->deliverResults(std::move(results));
                                                   });
}

void ClipboardViewModel::deliverResults(ClipboardSearchResults results)
{
    // The search worked on a copy: entries removed meanwhile are not shown.
    QSet<const ClipboardItemViewModel *> listed;
    listed.reserve(m_items.size());
    for (const ClipboardItemViewModelPtr &vm : std::as_const(m_items))
        listed.insert(vm.get());
    results.removeIf([&listed](const ClipboardSearchResult &result) { return !listed.contains(result.item.get()); });

    setFilteredItems(std::move(results));
    selectFirstResultWhenNew();

    // Any delivery after a term was received carries that term: each refresh drops the one before.
    m_awaitingTermResults = false;
    runKeyWork();
}

// --- Selection ---

void ClipboardViewModel::selectFirstResultWhenNew()
{
    const ClipboardItemViewModelPtr first = m_filteredItems.isEmpty() ? nullptr : m_filteredItems.first().item;
    if (!first && !m_selectedItem)
        return;
    if (first && m_selectedItem && first->id() == m_selectedItem->id())
        return;
    setSelectedItem(first);
}

bool ClipboardViewModel::isListed(const ClipboardItemViewModelPtr &item) const
{
    return item && indexInItems(*item) >= 0;
}

qsizetype ClipboardViewModel::indexInItems(const ClipboardItemViewModel &item) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->id() == item.id())
            return i;
    }
    return -1;
}

qsizetype ClipboardViewModel::indexInResults(const ClipboardItemViewModel &item) const
{
    for (qsizetype i = 0; i < m_filteredItems.size(); ++i) {
        if (m_filteredItems.at(i).item->id() == item.id())
            return i;
    }
    return -1;
}

ClipboardItemViewModelPtr ClipboardViewModel::neighbourOf(qsizetype position) const
{
    if (position + 1 < m_filteredItems.size())
        return m_filteredItems.at(position + 1).item;
    if (position > 0)
        return m_filteredItems.at(position - 1).item;
    return nullptr;
}

void ClipboardViewModel::selectFirstItem()
{
    setSelectedItem(m_filteredItems.isEmpty() ? nullptr : m_filteredItems.first().item);
}

void ClipboardViewModel::selectNextItem()
{
    const qsizetype i = m_selectedItem ? indexInResults(*m_selectedItem) : -1;
    if (i >= 0 && i + 1 < m_filteredItems.size())
        setSelectedItem(m_filteredItems.at(i + 1).item);
    else
        selectFirstItem();
}

void ClipboardViewModel::selectPreviousItem()
{
    const qsizetype i = m_selectedItem ? indexInResults(*m_selectedItem) : -1;
    if (i >= 1)
        setSelectedItem(m_filteredItems.at(i - 1).item);
    else
        setSelectedItem(m_filteredItems.isEmpty() ? nullptr : m_filteredItems.last().item);
}

// --- Paste ---

void ClipboardViewModel::pasteSelectedItem()
{
    const ClipboardItemViewModelPtr selected = m_selectedItem;
    if (isListed(selected))
        selected->paste(m_isOptionPressed);
}

void ClipboardViewModel::pasteDigitItem(int index)
{
    pasteResult(index, m_isOptionPressed);
}

void ClipboardViewModel::pasteItem(int index)
{
    // Quick paste acts from anywhere: the Option state of the history window does not count.
    pasteResult(index, false);
}

void ClipboardViewModel::pasteResult(int index, bool optionPressed)
{
    if (index < 0 || index >= m_filteredItems.size())
        return;
    const ClipboardItemViewModelPtr item = m_filteredItems.at(index).item;
    if (isListed(item))
        item->paste(optionPressed);
}

void ClipboardViewModel::updateOptionPressed(uint32_t modifierFlags)
{
    setOptionPressed((modifierFlags & KeyEvent::optionFlag) != 0);
}

void ClipboardViewModel::deleteSelectedItemAndNotify()
{
    deleteSelectedItem();
    emit m_notifications.itemDeleted();
}

// --- Keys ---

void ClipboardViewModel::postKeyWork(bool needsTypedTerm, std::function<void()> work)
{
    // Dropped with the model.
    QMetaObject::invokeMethod(
        this, [this, needsTypedTerm, work = std::move(work)] { queueKeyWork(needsTypedTerm, work); },
        Qt::QueuedConnection);
}

void ClipboardViewModel::queueKeyWork(bool needsTypedTerm, std::function<void()> work)
{
    m_keyWork.append({needsTypedTerm, std::move(work)});
    runKeyWork();
}

void ClipboardViewModel::runKeyWork()
{
    while (!m_keyWork.isEmpty()) {
        if (m_keyWork.constFirst().needsTypedTerm) {
            // Return right after typing means the first result of what was typed,
            // not of the term before it; so do Down, Up and Ctrl+Backspace.
            m_searchViewModel.deliverPendingTerm(); // received at once: the search starts now
            if (m_awaitingTermResults)
                return; // deliverResults comes back here
        }
        m_keyWork.takeFirst().run();
    }
}

bool ClipboardViewModel::recordOptionKeys(const KeyEvent &event)
{
    // The key events' Option flag says whether either Option key is down after the
    // event, which alone cannot tell a left Option release while the right one is
    // held from a press. Each Option key's change flips its own record; a flag
    // without Option resets both, which also forgets a release that happened
    // while another application had the keyboard.
    if (!event.hasFlag(KeyEvent::optionFlag)) {
        m_leftOptionDown = false;
        m_rightOptionDown = false;
    } else if (event.type == KeyEvent::Type::flagsChanged && event.keyCode == KeyCodes::leftOption) {
        m_leftOptionDown = m_rightOptionDown ? !m_leftOptionDown : true;
    } else if (event.type == KeyEvent::Type::flagsChanged && event.keyCode == KeyCodes::rightOption) {
        m_rightOptionDown = m_leftOptionDown ? !m_rightOptionDown : true;
    }
    return m_leftOptionDown;
}

bool ClipboardViewModel::handleAction(KeyAction action, const KeyEvent &event, QWindow *window)
{
    // Followed wherever the keys are typed, so the record stays true to the keyboard.
    const bool leftOptionDown = recordOptionKeys(event);

    switch (action) {
    case KeyAction::paste:
    case KeyAction::delete_:
    case KeyAction::down:
    case KeyAction::up:
    case KeyAction::optionChanged:
        break;
    default:
        return false;
    }
    // Return, Ctrl+digit and Ctrl+Backspace typed in the settings or Getting
    // Started window belong to that window, not to the history.
    if (!m_windowScope.isHistoryWindow(window)) {
        // Left Option let go over a menu or the settings still ends the Option state,
        // or the next paste in the history would invert the formatting. Only a release
        // counts here; the event itself goes on to that window.
        if (action == KeyAction::optionChanged && !leftOptionDown)
            postKeyWork(false, [this] { updateOptionPressed(0); });
        return false;
    }

    // Decided now from the event; the lists and the selection are read when the work runs.
    switch (action) {
    case KeyAction::paste: {
        const int digit = event.hasFlag(KeyEvent::commandFlag) ? digitIndexForKeyCode(event.keyCode) : -1;
        if (digit >= 0)
            postKeyWork(true, [this, digit] { pasteDigitItem(digit); });
        else
            postKeyWork(true, [this] { pasteSelectedItem(); });
        break;
    }
    case KeyAction::delete_:
        postKeyWork(true, [this] { deleteSelectedItemAndNotify(); });
        break;
    case KeyAction::down:
        postKeyWork(true, [this] { selectNextItem(); });
        break;
    case KeyAction::up:
        postKeyWork(true, [this] { selectPreviousItem(); });
        break;
    case KeyAction::optionChanged: {
        const uint32_t flags = leftOptionDown ? KeyEvent::optionFlag : 0;
        postKeyWork(false, [this, flags] { updateOptionPressed(flags); });
        break;
    }
    default:
        break;
    }
    return true;
}
