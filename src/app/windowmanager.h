#pragma once

#include "app/statusmenutarget.h"
#include "core/windowhiding.h"
#include "history/baseeventmanager.h"
#include "history/historywindowscope.h"
#include "history/previewtoggling.h"
#include "preview/previewopening.h"
#include "preview/settingswindowopening.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

class AppView;
class GettingStartedView;
class ClipboardViewModel;
class Notifications;
class PasteTarget;
class PreviewView;
class PreviewWindow;
class QKeyEvent;
class QWidget;
class SearchViewModel;
class Settings;
class SettingsWindow;
class WindowSystem;
class WindowVisibility;

// Every window of the program and what the hot key, the status menu, the keys,
// the paste and the loss of focus do with them: the floating history window
// (shown, hidden, toggled), the preview beside it, settings, About and Getting
// Started. Each window is built once, hidden, the first time it is needed (the
// history window and the preview together), so a start builds no widget tree;
// closing one only hides it.
//
// On X11 the history and preview windows stay out of the taskbar (asked again on
// every show: window managers forget it), the history window is brought up with
// the time of the input that asked for it, and putting the windows away gives
// the focus back to the window the user worked in, except when the user left
// them for another window (deactivation).
//
// Escape and Ctrl+comma act in the program's own five windows only: a menu, a
// combo list or a modal alert keeps its own Escape.
class WindowManager : public BaseEventManager,
                      public WindowHiding,
                      public HistoryWindowScope,
                      public StatusMenuTarget,
                      public PreviewToggling,
                      public PreviewOpening,
                      public SettingsWindowOpening
{
    Q_OBJECT
public:
    // The windows' contents; each is handed the window manager for its requests.
    struct Contents
    {
        std::function<GettingStartedView *(WindowManager &)> makeGettingStarted;
        std::function<AppView *(WindowManager &)> makeAppView;
        std::function<SettingsWindow *(WindowManager &)> makeSettingsWindow;
        std::function<QWidget *(WindowManager &)> makeAbout;
        // The preview's content, told whether its window is on screen.
        std::function<PreviewView *(WindowManager &, WindowVisibility &)> makePreview;
    };

    struct Collaborators
    {
        LocalKeyMonitor &keyMonitor;
        ClipboardViewModel &clipboardViewModel;
        SearchViewModel &searchViewModel;
        Notifications &notifications;
        PasteTarget &pasteTarget;
        WindowSystem &windowSystem;
        // Whether a global shortcut is held: its grab makes the program lose the focus.
        std::function<bool()> isHotKeyHeld;
        // Ends the program (the container's quit).
        std::function<void()> quitApp;
        Contents contents;
    };

    // The X titles of the windows (what `xdotool search --name` finds).
    static const QString appWindowTitle;
    static const QString previewWindowTitle;
    static const QString aboutWindowTitle;
    static const QString gettingStartedWindowTitle;
    static constexpr int previewGap = 6;
    // How long after asking for the history window's activation a loss of focus
    // is taken for the hand-over from the window the show closed.
    static constexpr int defaultActivationGraceMs = 500;

    explicit WindowManager(const Collaborators &collaborators, QObject *parent = nullptr);
    ~WindowManager() override;

    // The windows, each built here when it does not exist yet.
    GettingStartedView *gettingStartedWindow();
    AppView *appWindow();
    SettingsWindow *settingsWindow();
    QWidget *aboutWindow();
    PreviewWindow *previewWindow();
    PreviewView *previewView();

    // Builds the history window and its preview, hidden, if they are not built
    // yet: their first show then only shows them.
    void prepareAppWindow();

    // Whether settings, Getting Started or About is on screen (history and preview do not count).
    bool isAnyOtherWindowVisible() const;
    bool isAppWindowVisible() const override;

    void toggleAppWindow() override;
    // Shows the history window, reset and with the first entry selected, in front
    // with the keyboard focus. Its second half runs on the next turn of the loop.
    void showAppWindow();
    // Puts the history, preview, settings and About windows away (never Getting
    // Started) and gives the focus back to the window the user worked in.
    void hideAppWindow() override;
    void showSettingsWindow(bool showAppearance) override; // the status menu's and the preview's
    void showAboutWindow() override;
    void quitApp() override;
    void togglePreviewWindow() override;
    void showPreviewWindow() override;

    // Getting Started at the first launch: centred, active and in the taskbar.
    void showGettingStartedWindow();
    void closeGettingStartedWindow();

    // The application lost the focus: with only the history and preview up, both go away.
    void applicationDidResignActive();

    // While true, the history and preview windows stay out of the taskbar, and so
    // do settings and About (the running program has no taskbar entry).
    void setAccessory(bool accessory) { m_accessory = accessory; }
    // How long a requested activation of the history window may take (tests shorten it).
    void setActivationGrace(int ms) { m_activationGraceMs = ms; }

    bool isHistoryWindow(QWindow *window) const override;
    bool handleAction(KeyAction action, const KeyEvent &event, QWindow *window) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class FocusBack { no, yes };

    void putAway(FocusBack focusBack);
    void presentAppWindow();
    // The history window and the preview out at once, without the slide.
    void hideHistoryAtOnce();
    void prepareShow(QWidget *window);
    void activate(QWidget *window);
    bool isOwnWindow(QWindow *window) const;
    // Ctrl+C in the history's search field with nothing selected there copies the preview's selection.
    bool copyFromPreview(QKeyEvent *event);
    static void centre(QWidget *window);

    ClipboardViewModel &m_clipboardViewModel;
    SearchViewModel &m_searchViewModel;
    Notifications &m_notifications;
    PasteTarget &m_pasteTarget;
    WindowSystem &m_windowSystem;
    std::function<bool()> m_isHotKeyHeld;
    std::function<void()> m_quitApp;
    Contents m_contents;

    // Declared in the order they are built when all are; the preview, which
    // reads the history window's place, goes first. Null until first needed.
    std::unique_ptr<WindowVisibility> m_previewVisibility;
    std::unique_ptr<GettingStartedView> m_gettingStartedWindow;
    std::unique_ptr<AppView> m_appWindow;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<QWidget> m_aboutWindow;
    std::unique_ptr<PreviewWindow> m_previewWindow;
    PreviewView *m_previewView = nullptr; // owned by its window
    bool m_showPending = false;
    QElapsedTimer m_activationRequested; // running from the show until the window is active
    int m_activationGraceMs = defaultActivationGraceMs;
    bool m_accessory = false;
};
