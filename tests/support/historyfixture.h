#pragma once

// The history list model on the memory layer: every collaborator, a store that logs
// its changes, and a stand-in for the capture. Tests build the model with build().

#include "core/clipboardmanaging.h"
#include "core/contextprovider.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "history/clipboardviewmodel.h"
#include "history/historywindowscope.h"
#include "history/searchmanager.h"
#include "history/searchviewmodel.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/memory/memorylocalkeymonitor.h"
#include "platform/memory/memorymodelcontext.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memoryworkspace.h"
#include "preview/snipwise/snipwisemanager.h"
#include "support/manualdebouncetimer.h"
#include "vocabulary/pasteboardtype.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <vector>

namespace HistoryFixture {

inline QString textOf(const ClipboardItemPtr &item)
{
    return QString::fromUtf8(item->dataForType(PasteboardType::string).value_or(QByteArray()));
}

// The capture as the history sees it: the two streams, and the paste it is asked for.
class FakeClipboard : public QObject, public ClipboardManaging
{
    Q_OBJECT
public:
    struct Paste
    {
        ClipboardItemPtr item;
        bool plain = false;
    };

    void copyToPasteboard(const ClipboardItemPtr &item, bool plain) override { copies.append({item, plain}); }
    void paste() override { ++pasteCalls; }
    Pasteboard &pasteboard() override { return board; }

    QList<Paste> copies;
    int pasteCalls = 0;
    MemoryPasteboard board;

signals:
    void newItem(ClipboardItemPtr item);
    void duplicateItem(ClipboardItemPtr item);
};

// The store, with a log of every change made to it, in order.
class RecordingContext : public MemoryModelContext
{
public:
    Status insert(const ClipboardItemPtr &item) override
    {
        log << QStringLiteral("insert ") + textOf(item);
        return MemoryModelContext::insert(item);
    }
    Status update(const ClipboardItemPtr &item) override
    {
        log << QStringLiteral("update ") + textOf(item);
        return MemoryModelContext::update(item);
    }
    Status remove(const ClipboardItemPtr &item) override
    {
        log << QStringLiteral("remove ") + textOf(item);
        return MemoryModelContext::remove(item);
    }
    Status replace(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item) override
    {
        QStringList old;
        for (const ClipboardItemPtr &entry : replaced)
            old << textOf(entry);
        log << QStringLiteral("replace %1 with %2").arg(old.join(QStringLiteral(" and ")), textOf(item));
        return MemoryModelContext::replace(replaced, item);
    }
    // With reportLater, a new entry's outcome comes on a later turn, as from a store
    // that writes on a thread of its own; the write itself is made at once.
    void storeNew(const QList<ClipboardItemPtr> &replaced, const ClipboardItemPtr &item, StoreDone done) override
    {
        if (!reportLater) {
            MemoryModelContext::storeNew(replaced, item, std::move(done));
            return;
        }
        MemoryModelContext::storeNew(replaced, item, [done](const Status &status) {
            QTimer::singleShot(0, [done, status] { done(status); });
        });
    }
    bool reportLater = false;

    QStringList texts()
    {
        QStringList list;
        const Result<QList<ClipboardItemPtr>> all = fetchAll();
        for (const ClipboardItemPtr &item : all.value())
            list << textOf(item);
        return list;
    }

    QStringList log;
};

class WindowScope : public HistoryWindowScope
{
public:
    bool isHistoryWindow(QWindow *window) const override { return window && windows.contains(window); }
    QList<QWindow *> windows;
};

inline std::vector<std::unique_ptr<SnipwiseDetectable>> noDetectors()
{
    return {};
}

inline KeyEvent key(uint16_t code, uint32_t flags = 0, KeyEvent::Type type = KeyEvent::Type::keyDown)
{
    KeyEvent event;
    event.type = type;
    event.keyCode = code;
    event.modifierFlags = flags;
    return event;
}

// Every collaborator on the memory layer; the model is built by build().
class Fixture
{
public:
    // The entries' view models run these recognisers (none by default).
    explicit Fixture(std::vector<std::unique_ptr<SnipwiseDetectable>> detectors = noDetectors())
        : bridge(workspace)
        , settings(backend, bridge)
        , search(settings, makeDebounce())
        , searchManager(settings)
        , snipwise(std::move(detectors))
        , hotKeys(hotKeyStore)
        , provider(makeStore())
    {
    }

    // The search field model's first delivery (one wait after it is built) is let
    // pass first, so that it does not refresh the list behind a test's back.
    void build(LocalKeyMonitor *monitor = nullptr)
    {
        debounce->fire();
        model = std::make_unique<ClipboardViewModel>(ClipboardViewModel::Collaborators{
            monitor ? *monitor : keys, clipboard, ClipboardItemPublisher::of(clipboard), provider, search,
            searchManager, snipwise, settings, notifications, hotKeys, workspace, scope});
    }

    ClipboardItemPtr entry(const QString &text, int second)
    {
        static const QDateTime base(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc());
        return std::make_shared<ClipboardItem>(ItemData{{PasteboardType::string, text.toUtf8()}}, std::nullopt,
                                               std::nullopt, base.addSecs(second));
    }

    // Stored before the model is built, the first one oldest.
    void storeEntries(const QStringList &texts)
    {
        for (qsizetype i = 0; i < texts.size(); ++i)
            store->insert(entry(texts.at(i), int(i)));
        store->log.clear();
    }

    // The term reaches the model (the debounce's wait let pass), and a search with it
    // delivers; false when either does not happen.
    bool setTerm(const QString &term)
    {
        QSignalSpy delivered(model.get(), &ClipboardViewModel::filteredItemsChanged);
        search.setSearchTerm(term);
        // The same term again has nothing waiting: search once more so there is a delivery to wait for.
        if (!debounce->fire())
            model->refreshFilteredItems();
        return model->searchTerm() == term && QTest::qWaitFor([&] { return !delivered.isEmpty(); });
    }

    // Runs the work queued so far, searches included, and the work that queues in
    // turn, to its end: what has not happened then is not going to.
    bool settle()
    {
        for (int round = 0; round < 8; ++round) {
            if (!searchManager.waitForIdle(10000))
                return false;
            QCoreApplication::sendPostedEvents();
        }
        return true;
    }

    QStringList itemTexts() const
    {
        QStringList list;
        for (const ClipboardItemViewModelPtr &vm : model->items())
            list << vm->text();
        return list;
    }
    QStringList resultTexts() const
    {
        QStringList list;
        for (const ClipboardSearchResult &result : model->filteredItems())
            list << result.item->text();
        return list;
    }
    QString selectedText() const { return model->selectedItem() ? model->selectedItem()->text() : QString(); }
    ClipboardItemViewModelPtr viewModel(const QString &text) const
    {
        for (const ClipboardItemViewModelPtr &vm : model->items()) {
            if (vm->text() == text)
                return vm;
        }
        return nullptr;
    }
    QStringList pastes() const
    {
        QStringList list;
        for (const FakeClipboard::Paste &paste : clipboard.copies)
            list << textOf(paste.item) + (paste.plain ? QStringLiteral(" plain") : QString());
        return list;
    }

    MemoryWorkspace workspace;
    MemorySettingsBackend backend;
    SystemAppBridge bridge;
    Settings settings;
    ManualDebounceTimer *debounce = nullptr; // owned by `search`
    SearchViewModel search;
    SearchManager searchManager;
    SnipwiseManager snipwise;
    Notifications notifications;
    MemorySettingsBackend hotKeyStore;
    MemoryHotKeyRegistrar hotKeys;
    RecordingContext *store = nullptr;
    ContextProvider provider;
    FakeClipboard clipboard;
    MemoryLocalKeyMonitor keys;
    WindowScope scope;
    QWindow historyWindow;
    QWindow previewWindow;
    QWindow settingsWindow;
    std::unique_ptr<ClipboardViewModel> model;

private:
    std::unique_ptr<DebounceTimer> makeDebounce()
    {
        auto timer = std::make_unique<ManualDebounceTimer>();
        debounce = timer.get();
        return timer;
    }

    std::unique_ptr<ModelContext> makeStore()
    {
        auto context = std::make_unique<RecordingContext>();
        store = context.get();
        return context;
    }
};

} // namespace HistoryFixture
