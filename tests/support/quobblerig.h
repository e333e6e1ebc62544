#pragma once

// The whole program on the in-memory platform: the container and its window
// manager, with a tray, a sound player and an updater that only record, a store
// in memory that tests can fill before the build and make fail.

#include "app/quobble.h"
#include "app/shellplatform.h"
#include "app/statusbarmanager.h"
#include "app/windowmanager.h"
#include "history/appview.h"
#include "onboarding/gettingstartedview.h"
#include "preview/previewwindow.h"
#include "core/clipboardmanager.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "history/clipboardviewmodel.h"
#include "platform/inprocess/memorypasteboard.h"
#include "platform/memory/memorycompositorprobe.h"
#include "platform/memory/memorydesktopappearance.h"
#include "platform/memory/memoryeventposter.h"
#include "platform/memory/memoryeventpostingaccess.h"
#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/memory/memorykeyboardlayoutsource.h"
#include "platform/memory/memorykeycodemapper.h"
#include "platform/memory/memorylocalkeymonitor.h"
#include "platform/memory/memoryloginitem.h"
#include "platform/memory/memorymodelcontext.h"
#include "platform/memory/memorypastetarget.h"
#include "platform/memory/memorysettingsbackend.h"
#include "platform/memory/memorysoundplayer.h"
#include "platform/memory/memorystatusitem.h"
#include "platform/memory/memoryupdater.h"
#include "platform/memory/memorywindowsystem.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/apppicker.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "vocabulary/clipboarditem.h"
#include "vocabulary/pasteboardtype.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <memory>

struct QuobbleRig
{
    // Chooses nothing, as a cancelled picker does.
    struct CancellingPicker : AppPicker
    {
        std::optional<QUrl> pick() override { return std::nullopt; }
    };

    MemoryWorkspace workspace;
    ScriptedAlertPresenter alerts;
    MemorySettingsBackend backend;
    MemorySettingsBackend hotKeyStore;
    MemoryEventPostingAccess eventPostingAccess;
    MemoryKeyCodeMapper keyCodeMapper;
    MemoryKeyboardLayoutSource layoutSource;
    MemoryEventPoster eventPoster;
    MemoryPasteTarget pasteTarget;
    MemoryPasteboard pasteboard;
    MemoryHotKeyRegistrar hotKeys{hotKeyStore};
    MemoryLocalKeyMonitor keys;
    MemoryWindowSystem windowSystem;
    MemoryStatusItem statusItem;
    MemorySoundPlayer player;
    MemoryUpdater updater;
    MemoryLoginItem loginItem;
    MemoryCompositorProbe compositorProbe;
    MemoryDesktopAppearance desktopAppearance;
    CancellingPicker appPicker;
    QtShortcutKeyReader shortcutKeyReader;
    bool hotKeyHeld = false;
    MemoryModelContext *store = nullptr;
    std::unique_ptr<MemoryModelContext> pendingStore = std::make_unique<MemoryModelContext>();
    std::unique_ptr<Quobble> quobble;

    QuobbleRig() { eventPostingAccess.setGranted(true); }
    ~QuobbleRig() { quobble.reset(); }

    // Settings written before the build, as a previous run left them.
    void setFirstLaunch(bool first) { backend.setValue(QStringLiteral("firstLaunch"), first); }
    void setPersistHistory(bool persist) { backend.setValue(QStringLiteral("persistHistory"), persist); }

    // An entry stored by a previous run.
    void storeText(const QString &text)
    {
        static int stored = 0;
        auto item = std::make_shared<ClipboardItem>(ItemData{{PasteboardType::string, text.toUtf8()}},
                                                    std::nullopt, std::nullopt,
                                                    QDateTime::currentDateTimeUtc().addSecs(++stored - 1000));
        (void)pendingStore->insert(item);
    }

    ShellPlatform platform()
    {
        store = pendingStore.get();
        return ShellPlatform{workspace,     alerts,      backend,       eventPostingAccess, keyCodeMapper,
                             layoutSource,  eventPoster, pasteTarget,   pasteboard,         hotKeys,
                             keys,          windowSystem, statusItem,   player,             updater,
                             loginItem,     compositorProbe, desktopAppearance, appPicker, shortcutKeyReader,
                             [this]() -> Result<std::unique_ptr<ModelContext>> {
                                 return std::unique_ptr<ModelContext>(std::move(pendingStore));
                             },
                             [this] { return hotKeyHeld; },
                             {}};
    }

    void build()
    {
        quobble = std::make_unique<Quobble>(platform());
        // The offscreen platform grants the focus when it likes: a loss of focus
        // counts at once (the grace has a test of its own).
        quobble->windowManager().setActivationGrace(0);
    }
    // Built and started; a running program unless the first launch was set.
    void launch(bool firstLaunch = false)
    {
        setFirstLaunch(firstLaunch);
        build();
        quobble->start();
    }

    WindowManager &windows() const { return quobble->windowManager(); }
    ClipboardViewModel &history() const { return quobble->clipboardViewModel(); }
    Settings &settings() const { return quobble->settings(); }

    // Shows the history window and waits for the deferred half.
    bool showHistory()
    {
        windows().showAppWindow();
        return QTest::qWaitFor([this] { return windows().appWindow()->isVisible(); });
    }

    // The program's windows that exist (built, shown or not), by class, sorted.
    static QStringList builtWindows()
    {
        static const QStringList ours{QStringLiteral("AboutView"), QStringLiteral("AppView"),
                                      QStringLiteral("GettingStartedView"), QStringLiteral("PreviewWindow"),
                                      QStringLiteral("SettingsWindow")};
        QStringList built;
        for (const QWidget *widget : QApplication::topLevelWidgets()) {
            const QString name = QString::fromLatin1(widget->metaObject()->className());
            if (ours.contains(name))
                built.append(name);
        }
        built.sort();
        return built;
    }

    // A copy by another application, as the poll sees it.
    void copy(const QString &text) { pasteboard.writeItem({{PasteboardType::string, text.toUtf8()}}); }
};
