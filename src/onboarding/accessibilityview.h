#pragma once

#include "onboarding/tutorialpage.h"

#include <QTimer>

class PermissionsManager;
class QLabel;
class QPushButton;
class SymbolView;

// The last page: whether Quobble can paste into other applications (X11: the X
// server offers XTEST). Its button asks for the right and starts a poll that
// checks every 0.25 s while the page is shown; a green checkmark shows while the
// right is there. Continue ends the flow whatever the answer.
//
// Every showing of the page is a new view with a new PermissionsManager (a child,
// so a pending alert goes with the page), nothing granted and no poll. The first
// showing in a process does not poll until the button is pressed; every later
// one polls from the moment it is on screen.
class AccessibilityView : public TutorialPage
{
    Q_OBJECT
public:
    static constexpr int pollInterval = 250;
    static constexpr int accessibilitySpacing = 8;
    static constexpr int checkmarkSize = 22;

    // `isFirstAccessibilityAppearance`: the process's flag, kept by the root view
    // (which lives as long as the process); cleared when a page leaves the screen.
    AccessibilityView(PermissionsManager *permissionsManager, bool &isFirstAccessibilityAppearance,
                      const std::optional<QUrl> &video, QWidget *parent = nullptr);

    PermissionsManager *permissionsManager() const { return m_permissionsManager; }
    bool permissionsGranted() const { return m_permissionsGranted; }
    bool isPolling() const { return m_timer.isActive(); }

    QPushButton *grantButton() const { return m_grantButton; }
    SymbolView *checkmark() const { return m_checkmark; }
    QLabel *secondDescription() const { return m_description2; }

    // The button's action: the permissions manager's request, then the poll.
    void grantPermissions();
    // (Re)starts the poll; one timer per page, whatever happens.
    void startPolling();
    // One tick: the same probe as the paste's.
    void checkPermission();
    void handleAppear();
    void handleDisappear();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showGranted();
    void colourCheckmark();

    PermissionsManager *m_permissionsManager;
    bool &m_isFirstAccessibilityAppearance;
    bool m_permissionsGranted = false;
    // A child, so the page's timers can be counted.
    QTimer m_timer{this};
    QPushButton *m_grantButton;
    SymbolView *m_checkmark;
    QLabel *m_description2;
};
