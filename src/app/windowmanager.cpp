#include "app/windowmanager.h"

#include "core/notifications.h"
#include "history/appview.h"
#include "onboarding/gettingstartedview.h"
#include "history/clipboardviewmodel.h"
#include "history/searchviewmodel.h"
#include "platform/pastetarget.h"
#include "platform/windowsystem.h"
#include "preview/previewview.h"
#include "preview/previewwindow.h"
#include "preview/windowvisibility.h"
#include "settings/shortcutrecorder.h"
#include "settings/settingspane.h"
#include "settings/settingswindow.h"
#include "vocabulary/diagnostics.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

const QString WindowManager::appWindowTitle = QStringLiteral("Quobble History");
const QString WindowManager::previewWindowTitle = QStringLiteral("Quobble Preview");
const QString WindowManager::aboutWindowTitle = QStringLiteral("About Quobble");
const QString WindowManager::gettingStartedWindowTitle = QStringLiteral("Getting Started with Quobble");

namespace {

constexpr QSize gettingStartedSize(550, 640);
constexpr QSize appWindowSize(600, 445);
constexpr QSize aboutSize(540, 280);

template <typename Window>
std::unique_ptr<Window> made(const std::function<Window *(WindowManager &)> &make, WindowManager &manager,
                             const char *what)
{
    std::unique_ptr<Window> window(make(manager));
    if (!window)
        diagnostics::fatalError(QStringLiteral("no window made for the ") + QLatin1StringView(what));
    // Closing only hides a window: it is shown again later. A quit sends close to
    // every visible window; none refuses it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

// A window not built yet is not on screen.
bool isShown(const QWidget *window)
{
    return window && window->isVisible();
}

} // namespace

WindowManager::WindowManager(const Collaborators &collaborators, QObject *parent)
    : BaseEventManager(collaborators.keyMonitor, parent)
    , m_clipboardViewModel(collaborators.clipboardViewModel)
    , m_searchViewModel(collaborators.searchViewModel)
    , m_notifications(collaborators.notifications)
    , m_pasteTarget(collaborators.pasteTarget)
    , m_windowSystem(collaborators.windowSystem)
    , m_isHotKeyHeld(collaborators.isHotKeyHeld)
    , m_quitApp(collaborators.quitApp)
    , m_contents(collaborators.contents)
{
    // A missing content is a wiring fault: it shows at the start, not at a first show.
    const Contents &contents = m_contents;
    if (!contents.makeGettingStarted || !contents.makeAppView || !contents.makeSettingsWindow || !contents.makeAbout
        || !contents.makePreview)
        diagnostics::fatalError(QStringLiteral("the window manager needs the contents of its five windows"));
    m_previewVisibility = std::make_unique<WindowVisibility>();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            applicationDidResignActive();
    });

    // Last: no key reaches the manager before it is ready.
    installEventMonitor();
}

WindowManager::~WindowManager()
{
    removeEventMonitor();
}

GettingStartedView *WindowManager::gettingStartedWindow()
{
    if (!m_gettingStartedWindow) {
        m_gettingStartedWindow = made(m_contents.makeGettingStarted, *this, "Getting Started window");
        m_gettingStartedWindow->setWindowFlags(Qt::Window);
        m_gettingStartedWindow->setWindowTitle(gettingStartedWindowTitle);
        m_gettingStartedWindow->resize(gettingStartedSize);
    }
    return m_gettingStartedWindow.get();
}

AppView *WindowManager::appWindow()
{
    prepareAppWindow();
    return m_appWindow.get();
}

SettingsWindow *WindowManager::settingsWindow()
{
    if (!m_settingsWindow)
        m_settingsWindow = made(m_contents.makeSettingsWindow, *this, "settings window");
    return m_settingsWindow.get();
}

QWidget *WindowManager::aboutWindow()
{
    if (!m_aboutWindow) {
        m_aboutWindow = made(m_contents.makeAbout, *this, "About window");
        m_aboutWindow->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_aboutWindow->setWindowTitle(aboutWindowTitle);
        m_aboutWindow->setFixedSize(aboutSize);
    }
    return m_aboutWindow.get();
}

PreviewWindow *WindowManager::previewWindow()
{
    prepareAppWindow();
    return m_previewWindow.get();
}

PreviewView *WindowManager::previewView()
{
    prepareAppWindow();
    return m_previewView;
}

// The preview goes with the history window: it opens itself beside it when an
// entry is chosen, from the history window's first show on.
void WindowManager::prepareAppWindow()
{
    if (m_appWindow)
        return;
    m_appWindow = made(m_contents.makeAppView, *this, "history window");
    m_appWindow->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_appWindow->setWindowTitle(appWindowTitle);
    m_appWindow->resize(appWindowSize);

    m_previewWindow = std::make_unique<PreviewWindow>();
    m_previewWindow->setWindowTitle(previewWindowTitle);
    m_previewView = m_contents.makePreview(*this, *m_previewVisibility);
    if (!m_previewView)
        diagnostics::fatalError(QStringLiteral("no window made for the preview"));
    m_previewWindow->setContentView(m_previewView);
    connect(m_previewWindow.get(), &ObservableWindow::visibilityChanged, m_previewVisibility.get(),
            &WindowVisibility::setVisible);

    m_appWindow->installEventFilter(this);
    m_appWindow->searchField()->installEventFilter(this);
}

bool WindowManager::isAnyOtherWindowVisible() const
{
    return isShown(m_settingsWindow.get()) || isShown(m_gettingStartedWindow.get()) || isShown(m_aboutWindow.get());
}

bool WindowManager::isAppWindowVisible() const
{
    return isShown(m_appWindow.get());
}

void WindowManager::toggleAppWindow()
{
    if (!isAppWindowVisible())
        showAppWindow();
    else
        hideAppWindow();
}

void WindowManager::showAppWindow()
{
    if (isAppWindowVisible() || m_showPending)
        return;
    if (m_settingsWindow)
        m_settingsWindow->close();
    if (m_aboutWindow)
        m_aboutWindow->close();
    // The window the user works in now receives the paste; our own windows never replace it.
    m_pasteTarget.recordActiveWindow();
    m_showPending = true;
    // After the closing above has been processed; dropped with the manager.
    QTimer::singleShot(0, this, &WindowManager::presentAppWindow);
}

void WindowManager::presentAppWindow()
{
    m_showPending = false;
    prepareAppWindow();
    if (m_appWindow->isVisible())
        return;
    m_searchViewModel.setSearchTerm(QString());
    m_clipboardViewModel.setSearchTerm(QString());
    m_clipboardViewModel.refreshFilteredItems();
    m_clipboardViewModel.setOptionPressed(false);
    m_clipboardViewModel.selectFirstItem();

    centre(m_appWindow.get());
    prepareShow(m_appWindow.get());
    // Until the window reports itself active (which may happen within show()).
    m_activationRequested.start();
    m_appWindow->show();
    activate(m_appWindow.get());
    emit m_notifications.clipboardActivated();
}

void WindowManager::hideAppWindow()
{
    putAway(FocusBack::yes);
}

void WindowManager::putAway(FocusBack focusBack)
{
    if (m_previewWindow)
        m_previewWindow->hide(); // slides away
    for (QWidget *window : {static_cast<QWidget *>(m_appWindow.get()), static_cast<QWidget *>(m_settingsWindow.get()),
                            m_aboutWindow.get()}) {
        if (window)
            window->hide();
    }
    // Getting Started stays: at the first launch it is the only way on (no tray,
    // no hot key yet). A paste made while another application is active goes to
    // that one, so it is recorded here too.
    m_pasteTarget.recordActiveWindow();
    if (focusBack == FocusBack::yes)
        m_pasteTarget.restoreFocus();
}

void WindowManager::hideHistoryAtOnce()
{
    if (m_appWindow)
        m_appWindow->hide();
    if (m_previewWindow)
        m_previewWindow->QWidget::hide();
}

void WindowManager::showSettingsWindow(bool showAppearance)
{
    hideHistoryAtOnce();
    settingsWindow()->prepareToShow(showAppearance ? std::optional<QString>(QString(SettingsPaneId::appearance))
                                                   : std::nullopt);
    prepareShow(m_settingsWindow.get());
    m_settingsWindow->show();
    activate(m_settingsWindow.get());
}

void WindowManager::showAboutWindow()
{
    hideHistoryAtOnce();
    centre(aboutWindow());
    prepareShow(m_aboutWindow.get());
    m_aboutWindow->show();
    activate(m_aboutWindow.get());
}

void WindowManager::quitApp()
{
    if (m_quitApp)
        m_quitApp();
}

void WindowManager::togglePreviewWindow()
{
    if (isShown(m_previewWindow.get()))
        m_previewWindow->hide();
    else
        showPreviewWindow();
}

void WindowManager::showPreviewWindow()
{
    if (!isAppWindowVisible() || m_previewWindow->isVisible())
        return;
    prepareShow(m_previewWindow.get());
    m_previewWindow->show(m_appWindow.get(), previewGap);
}

void WindowManager::showGettingStartedWindow()
{
    centre(gettingStartedWindow());
    m_gettingStartedWindow->show();
    activate(m_gettingStartedWindow.get());
}

void WindowManager::closeGettingStartedWindow()
{
    if (m_gettingStartedWindow)
        m_gettingStartedWindow->close();
}

void WindowManager::applicationDidResignActive()
{
    // A held global shortcut grabs the keyboard: the program reads that as losing
    // the focus, but the user is still here (the release toggles the window).
    if (m_isHotKeyHeld && m_isHotKeyHeld())
        return;
    // A show in progress: the focus left a window the show closed, and the history
    // window has not received it yet (the desktop takes a moment to grant it).
    const bool activationOutstanding = m_activationRequested.isValid() && m_appWindow && !m_appWindow->isActiveWindow()
                                       && m_activationRequested.elapsed() < m_activationGraceMs;
    if (m_showPending || activationOutstanding)
        return;
    if (isAnyOtherWindowVisible())
        return;
    if (!isShown(m_appWindow.get()) && !isShown(m_previewWindow.get()))
        return;
    // The user chose another window: the focus stays there.
    putAway(FocusBack::no);
}

bool WindowManager::isHistoryWindow(QWindow *window) const
{
    if (!window || !m_appWindow)
        return false;
    return window == m_appWindow->windowHandle() || window == m_previewWindow->windowHandle();
}

bool WindowManager::isOwnWindow(QWindow *window) const
{
    if (!window)
        return false;
    const std::initializer_list<const QWidget *> own{m_gettingStartedWindow.get(), m_appWindow.get(),
                                                     m_settingsWindow.get(), m_aboutWindow.get(),
                                                     m_previewWindow.get()};
    for (const QWidget *widget : own) {
        if (widget && widget->windowHandle() == window)
            return true;
    }
    return false;
}

bool WindowManager::handleAction(KeyAction action, const KeyEvent &, QWindow *window)
{
    if (action != KeyAction::escape && action != KeyAction::settings)
        return false;
    // A menu, a combo box's list or a modal alert keeps its keys: Escape closes it
    // alone. A shortcut recorder takes both keys as what it records (or cancels).
    if (!isOwnWindow(window) || QApplication::activePopupWidget() || QGuiApplication::modalWindow()
        || ShortcutRecorder::isRecordingIn(window))
        return false;
    if (action == KeyAction::escape) {
        // At the first launch Escape in Getting Started quits.
        if (m_gettingStartedWindow && m_gettingStartedWindow->handleEscape(window))
            return true;
        hideAppWindow();
        return true;
    }
    showSettingsWindow(false);
    return true;
}

void WindowManager::prepareShow(QWidget *window)
{
    if (!m_accessory && window == m_gettingStartedWindow.get())
        return;
    // The native window must exist to be marked; desktops forget the mark on every hide.
    window->winId();
    if (m_accessory || window == m_appWindow.get() || window == m_previewWindow.get())
        m_windowSystem.skipTaskbar(window->windowHandle());
}

void WindowManager::activate(QWidget *window)
{
    window->raise();
    m_windowSystem.activate(window->windowHandle());
}

void WindowManager::centre(QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_appWindow)
        return BaseEventManager::eventFilter(watched, event);
    if (watched == m_appWindow.get() && event->type() == QEvent::WindowActivate)
        m_activationRequested.invalidate();
    // The field takes Ctrl+C as its own key (it overrides shortcuts), so it arrives as a press.
    if (watched == m_appWindow->searchField() && event->type() == QEvent::KeyPress)
        return copyFromPreview(static_cast<QKeyEvent *>(event));
    return BaseEventManager::eventFilter(watched, event);
}

bool WindowManager::copyFromPreview(QKeyEvent *event)
{
    // The preview window never takes the keyboard, so its selection is copied from here.
    if (!event->matches(QKeySequence::Copy) || m_appWindow->searchField()->hasSelectedText()
        || !m_previewWindow->isVisible())
        return false;
    return m_previewView->copySelectedText();
}
