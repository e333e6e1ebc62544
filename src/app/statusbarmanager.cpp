#include "app/statusbarmanager.h"

#include "app/statusmenu.h"
#include "app/statusmenutarget.h"
#include "core/notifications.h"
#include "core/settings.h"
#include "platform/statusitem.h"
#include "platform/updater.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QCursor>
#include <QEasingCurve>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <array>

const QString StatusBarManager::menuBarImage = ResourceNames::imagePath(ResourceNames::MenuBarImage);
const QString StatusBarManager::menuBarImageIncognito = ResourceNames::imagePath(ResourceNames::MenuBarImageIncognito);

namespace {

// The icon of the resources; while it is missing, the theme's paste icon or
// the style's file icon, so the item can still be found and clicked.
QIcon loadIcon(const QString &path)
{
    if (QFile::exists(path))
        return QIcon(path);
    return QIcon::fromTheme(QStringLiteral("edit-paste"), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}

} // namespace

StatusBarManager::StatusBarManager(StatusMenuTarget &target, Updater &updater, StatusItem &item, Settings &settings,
                                   Notifications &notifications, QObject *parent)
    : QObject(parent)
    , m_target(target)
    , m_updater(updater)
    , m_item(item)
    , m_settings(settings)
    , m_canCheckForUpdates(updater.canCheckForUpdates())
{
    // The updater may change its flag on another thread: the menu follows on
    // the main thread, on a later turn of the loop.
    connect(&m_updater, &Updater::canCheckForUpdatesChanged, this, &StatusBarManager::setCanCheckForUpdates,
            Qt::QueuedConnection);
    connect(&notifications, &Notifications::itemCopied, this, &StatusBarManager::animateStatusBarItem);

    m_bounce.setDuration(bounceDurationMs);
    m_bounce.setStartValue(0.0);
    m_bounce.setEndValue(1.0);
    QEasingCurve easeInEaseOut(QEasingCurve::BezierSpline);
    easeInEaseOut.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    m_bounce.setEasingCurve(easeInEaseOut);
    connect(&m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_lastFrame.isValid() && m_lastFrame.elapsed() < bounceFrameIntervalMs)
            return;
        m_lastFrame.start();
        drawBounceFrame(value.toDouble());
    });
    // The last frame is the plain icon of the current mode.
    connect(&m_bounce, &QVariantAnimation::finished, this, &StatusBarManager::updateStatusBarIcon);
}

StatusBarManager::~StatusBarManager() = default;

QMenu *StatusBarManager::menu() const
{
    return m_menu.get();
}

void StatusBarManager::setupStatusBar()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<StatusMenu>();
    QMenu *menu = m_menu.get();

    menu->addAction(Strings::text("status_bar_about_button"), this, [this] { m_target.showAboutWindow(); });
    menu->addSeparator();
    menu->addAction(Strings::text("status_bar_toggle_button"), this, [this] { m_target.toggleAppWindow(); });
    QAction *settingsItem =
        menu->addAction(Strings::text("status_bar_settings_button"), this, [this] { m_target.showSettingsWindow(false); });
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_updateMenuItem = menu->addAction(Strings::text("status_bar_updates_button"), this, &StatusBarManager::checkForUpdates);
    // The updater's flag at this moment, not "enabled" whatever it says.
    m_updateMenuItem->setEnabled(m_canCheckForUpdates);
    // A section is a separator with a label: the header of the history items.
    menu->addSection(Strings::text("status_bar_history_literal"));
    m_incognitoMenuItem = menu->addAction(Strings::text("status_bar_incognito_button"));
    m_incognitoMenuItem->setCheckable(true);
    m_incognitoMenuItem->setChecked(m_settings.get(SettingsKeys::isIncognitoMode));
    connect(m_incognitoMenuItem, &QAction::triggered, this, &StatusBarManager::toggleIncognito);
    menu->addSeparator();
    QAction *quitItem = menu->addAction(Strings::text("status_bar_quit_button"), this, [this] { m_target.quitApp(); });
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_item.setMenu(menu);
    // The tray opens the menu on a secondary click only; a primary one opens it too.
    connect(&m_item, &StatusItem::clicked, this, [this] {
        if (m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    updateStatusBarIcon();
    if (!m_item.isTrayAvailable())
        diagnostics::line(QStringLiteral("no system tray found; the icon appears when one starts; "
                                         "open the history with Super+Shift+V"));
    m_item.show();
}

void StatusBarManager::updateStatusBarIcon()
{
    if (!m_menu)
        return;
    m_item.setIcon(loadIcon(iconPath()));
}

QString StatusBarManager::iconPath() const
{
    return m_settings.get(SettingsKeys::isIncognitoMode) ? menuBarImageIncognito : menuBarImage;
}

// The check mark has already flipped; the setting and the icon follow it.
void StatusBarManager::toggleIncognito(bool on)
{
    m_settings.set(SettingsKeys::isIncognitoMode, on);
    updateStatusBarIcon();
}

void StatusBarManager::checkForUpdates()
{
    m_target.hideAppWindow();
    m_updater.checkForUpdates();
}

void StatusBarManager::setCanCheckForUpdates(bool canCheck)
{
    m_canCheckForUpdates = canCheck;
    if (m_updateMenuItem)
        m_updateMenuItem->setEnabled(canCheck);
}

// A copy during a bounce starts it again from the top.
void StatusBarManager::animateStatusBarItem()
{
    if (!m_settings.get(SettingsKeys::animateMenuBar) || !m_menu)
        return;
    m_bounce.stop();
    m_lastFrame.invalidate();
    m_bounce.start();
}

void StatusBarManager::drawBounceFrame(double progress)
{
    const QSize size = m_item.iconSize();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QPixmap icon = loadIcon(iconPath()).pixmap(size, ratio);
    QPixmap frame(size * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        const double lift = bounceOffset(progress) * size.height() / bounceReferenceHeight;
        painter.drawPixmap(QPointF(0.0, -lift), icon);
    }
    m_item.setIcon(QIcon(frame));
}

double StatusBarManager::bounceOffset(double progress)
{
    struct Key
    {
        double time;
        double offset;
    };
    static constexpr std::array<Key, 4> keys{{{0.0, 30.0}, {0.7, 0.0}, {0.85, 5.0}, {1.0, 0.0}}};
    if (progress <= keys.front().time)
        return keys.front().offset;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (progress <= keys[i].time) {
            const Key &a = keys[i - 1];
            const Key &b = keys[i];
            return a.offset + (b.offset - a.offset) * (progress - a.time) / (b.time - a.time);
        }
    }
    return keys.back().offset;
}
