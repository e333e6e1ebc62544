#include "app/statusbarmanager.h"
#include "core/notifications.h"
#include "platform/memory/memoryupdater.h"
#include "platform/qt/systemtraystatusitem.h"
#include "support/memorysettings.h"
#include "support/recordingmenutarget.h"
#include "support/xvfbsession.h"

#include <QMenu>
#include <QtTest>

namespace {

bool xdotool(const QStringList &arguments)
{
    return XvfbSession::run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode == 0;
}

} // namespace

// The status item in icewm's tray, clicked and typed at as a user would.
class TestStatusBarX11 : public QObject
{
    Q_OBJECT

private:
    MemorySettings m_store;
    Notifications m_notifications;
    RecordingMenuTarget m_target;
    MemoryUpdater m_updater;
    std::unique_ptr<SystemTrayStatusItem> m_item;
    std::unique_ptr<StatusBarManager> m_manager;
    QRect m_icon;

private slots:
    void initTestCase()
    {
        m_item = std::make_unique<SystemTrayStatusItem>();
        m_manager = std::make_unique<StatusBarManager>(m_target, m_updater, *m_item, m_store.settings, m_notifications);
        QTRY_VERIFY(m_item->isTrayAvailable());
        m_manager->setupStatusBar();
    }

    void cleanup()
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        if (m_manager->menu()->isVisible())
            m_manager->menu()->close();
        m_target.calls.clear();
    }

    // Docked, the icon has a place on the screen and the tray's size, which
    // the bounce frames are drawn at.
    void theIconDocksInTheTray()
    {
        QTRY_VERIFY(m_item->geometry().isValid() && !m_item->geometry().isEmpty());
        QCOMPARE(m_item->iconSize(), m_item->geometry().size());
    }

    // A left click gives only a "trigger": the menu opens all the same, and
    // the shortcuts its labels show work in it.
    void shortcutsInTheMenuOpenedByALeftClick_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Ctrl+Q") << "ctrl+q" << QStringList{"quit"};
        QTest::newRow("Ctrl+comma") << "ctrl+comma" << QStringList{"settings"};
    }

    void shortcutsInTheMenuOpenedByALeftClick()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, calls);
        QMenu *menu = m_manager->menu();
        QVERIFY(!menu->isVisible());
        QSignalSpy clicks(m_item.get(), &StatusItem::clicked);
        QVERIFY(clickTrayIcon());
        QTRY_COMPARE(clicks.size(), 1);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(xdotool({QStringLiteral("key"), keys}));
        QTRY_COMPARE(m_target.calls, calls);
        QTRY_VERIFY(!menu->isVisible());
    }

private:
    // Clicks the middle of the icon where the tray put it.
    bool clickTrayIcon()
    {
        const QRect where = m_item->geometry();
        if (!where.isValid())
            return false;
        const QPoint centre = where.center();
        return xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
};

QUOBBLE_X11_TEST_MAIN(TestStatusBarX11)
#include "tst_statusbar_x11.moc"
