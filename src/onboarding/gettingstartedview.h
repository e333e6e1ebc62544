#pragma once

#include "onboarding/launchscreen.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AlertPresenter;
class BundleResources;
class EventPostingAccess;
class GettingStartedHost;
class LoginItem;
class QVBoxLayout;
class QWindow;
class Settings;
class VisualEffectView;
class Workspace;
struct PermissionRequestState;

// The root of the Getting Started window: the first-run tour, one page at a time
// on a rounded backdrop, in the colour scheme the user chose. The window manager
// creates it once, on the welcome page, and hosts it in a frameless window (or
// makes it the window itself).
//
// Each change of page builds the new page afresh (its video restarts, the
// Accessibility page's state starts anew) and retires the old one at once.
//
// Ways out: the Accessibility page's continue runs finishGettingStarted; the
// welcome page's quit, a window-manager close and Escape quit the program while
// the flow is unfinished in the first-launch state, writing nothing, so the next
// launch shows the tour again. After the finish a close only hides the window.
class GettingStartedView : public QWidget
{
    Q_OBJECT
public:
    struct Collaborators
    {
        Settings &settings;
        GettingStartedHost &host;
        LoginItem &loginItem;
        EventPostingAccess &eventPostingAccess;
        AlertPresenter &alerts;
        Workspace &workspace;
        // The process's one request state, shared with the container's manager.
        PermissionRequestState &permissionRequestState;
        const BundleResources &resources;
        // The image asset on the welcome page.
        QString appIconName;
    };

    static constexpr int topPadding = 10;
    // Within this distance of a frameless window's edge a press resizes instead of moving.
    static constexpr int resizeMargin = 6;

    explicit GettingStartedView(const Collaborators &collaborators, LaunchScreen currentScreen = LaunchScreen::welcome,
                                QWidget *parent = nullptr);
    ~GettingStartedView() override;

    LaunchScreen currentScreen() const { return m_currentScreen; }
    // Replaces the page at once, without a transition.
    void setCurrentScreen(LaunchScreen screen);
    QWidget *currentPage() const { return m_page; }

    // Ends the flow: firstLaunch written false, the window hidden, the container
    // started (its running branch), the history window shown. Does nothing once
    // the container runs: a second start of the services is fatal.
    void finishGettingStarted();

    // Whether a quit is still the way out of the flow: first-launch state,
    // unfinished, and not quitting already.
    bool isInFirstLaunchState() const;
    // The welcome page's quit: ends the program through the container, writing nothing.
    void quit();

    // For the window manager's Escape: true (and the program quits) when `window`
    // is this view's window in the first-launch state; the event is then handled.
    // Any other window, an alert over this one included, is left alone.
    bool handleEscape(QWindow *window);

    // The process's flag of the Accessibility page.
    bool isFirstAccessibilityAppearance() const { return m_isFirstAccessibilityAppearance; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *makePage(LaunchScreen screen);
    void watchWindow();
    void moveOrResizeWindow(const QPoint &position);

    Collaborators m_collaborators;
    LaunchScreen m_currentScreen;
    VisualEffectView *m_backdrop;
    QVBoxLayout *m_pageLayout;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_watchedWindow;
    bool m_isFirstAccessibilityAppearance = true;
    bool m_finished = false;
    bool m_quitting = false;
};
