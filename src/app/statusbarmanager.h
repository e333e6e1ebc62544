#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>

class Notifications;
class QAction;
class QMenu;
class Settings;
class StatusItem;
class StatusMenu;
class StatusMenuTarget;
class Updater;

// The program's status item: its icon, which shows whether incognito mode is
// on, its menu, and a short fall-and-bounce of the icon for every recorded copy.
// Built with the container, it shows nothing until setupStatusBar() (the running
// state only); before that copies do not bounce anything.
class StatusBarManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int bounceDurationMs = 500;
    // The bounce is drawn as icon frames; a tray redraws each one, so a few
    // a second are enough to see it (about 16).
    static constexpr int bounceFrameIntervalMs = 60;
    // The bounce is given in points of a 22-point menu bar.
    static constexpr double bounceReferenceHeight = 22.0;
    static const QString menuBarImage;
    static const QString menuBarImageIncognito;

    StatusBarManager(StatusMenuTarget &target, Updater &updater, StatusItem &item, Settings &settings,
                     Notifications &notifications, QObject *parent = nullptr);
    ~StatusBarManager() override;

    // Builds the menu and shows the status item (once, when the program starts running).
    void setupStatusBar();
    bool isSetUp() const { return m_menu != nullptr; }

    // The icon for the stored incognito mode.
    void updateStatusBarIcon();
    // The image the icon shows at rest (the bounce draws frames of it).
    QString iconPath() const;

    // Mirror of the updater's flag; changes land on a later turn of the main loop.
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    QMenu *menu() const;
    QAction *incognitoMenuItem() const { return m_incognitoMenuItem; }
    QAction *updateMenuItem() const { return m_updateMenuItem; }
    bool isBouncing() const { return m_bounce.state() == QAbstractAnimation::Running; }

    // The icon's height above its place, in points, at a point of the eased
    // bounce (0 to 1): it drops from 30 onto its place by 0.7, rebounds 5 by
    // 0.85 and settles.
    static double bounceOffset(double progress);

private:
    void toggleIncognito(bool on);
    void checkForUpdates();
    void animateStatusBarItem();
    void setCanCheckForUpdates(bool canCheck);
    void drawBounceFrame(double progress);

    StatusMenuTarget &m_target;
    Updater &m_updater;
    StatusItem &m_item;
    Settings &m_settings;

    std::unique_ptr<StatusMenu> m_menu;
    QPointer<QAction> m_incognitoMenuItem;
    QPointer<QAction> m_updateMenuItem;
    bool m_canCheckForUpdates = false;

    QVariantAnimation m_bounce;
    QElapsedTimer m_lastFrame;
};
