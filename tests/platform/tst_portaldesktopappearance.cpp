/*
 * Tests PortalDesktopAppearance against a private dbus-daemon started once in initTestCase. A
 * FakePortal object exported under the portal's service name answers Settings.Read with a chosen
 * variant and logs every request. The tests check that the first read does not block, that
 * SettingChanged signals are followed, and that a missing portal or bus gives no preference. They
 * also check how the static preferenceFromValue maps values: uint 1 is dark, 2 is light and
 * anything else is none, including through nested variants.
 */
#include "platform/xdg/portaldesktopappearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Preference = DesktopAppearance::ColorSchemePreference;

namespace {

// The service name, object path and interface under which the fake is registered and the signals
// are sent.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Settings interface, answering what the test puts in `answer`.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Returned from every Read call, wrapped in a QDBusVariant.
    QVariant answer;
    // Gets one "group key" entry per Read, so a test can check that exactly one read was made.
    QStringList asked;

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        asked << group + u' ' + key;
        return QDBusVariant(answer);
    }
};

// For example, wrapped(1u, 2) gives QDBusVariant(QDBusVariant(1u)); a times of 0 returns the value
// as it is.
QVariant wrapped(const QVariant &value, int times)
{
    QVariant result = value;
    for (int i = 0; i < times; ++i)
        result = QVariant::fromValue(QDBusVariant(result));
    return result;
}

} // namespace

class tst_PortalDesktopAppearance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    QDBusConnection connect()
    {
        // A distinct name for each call, test1, test2 and so on, because connectToBus returns the
        // existing connection when the name is already in use.
        return QDBusConnection::connectToBus(m_address, QStringLiteral("test%1").arg(++m_connections));
    }

private slots:
    // A bus of the test's own, so no desktop's portal answers.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        // The socket lives in the temporary directory; --print-address=1 writes the address to
        // stdout, where it is read below.
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus")),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon did not start");
        // Waits up to 20 s for the daemon to print its address line.
        QVERIFY(QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 20000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        m_daemon.terminate();
        // Asks the daemon to stop, and kills it if it has not exited after 10 s.
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
    }

    void readsThePreference_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<Preference>("expected");

        QTest::newRow("dark") << wrapped(1u, 1) << Preference::dark;
        QTest::newRow("light") << wrapped(2u, 1) << Preference::light;
        QTest::newRow("no preference") << wrapped(0u, 1) << Preference::none;
        // Values other than 0, 1 and 2, or values that are not numbers, fall back to no
        // preference.
        QTest::newRow("unknown value") << wrapped(7u, 1) << Preference::none;
        QTest::newRow("not a number") << wrapped(QStringLiteral("dark"), 1) << Preference::none;
        QTest::newRow("variant inside a variant") << wrapped(1u, 2) << Preference::dark;
    }
    void readsThePreference()
    {
        QFETCH(QVariant, answer);
        QFETCH(Preference, expected);

        QDBusConnection portalBus = connect();
        FakePortal portal;
        portal.answer = answer;
        // The object is exported before the name is claimed, so any Read sent to the service finds
        // the slot.
        QVERIFY(portalBus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(portalService));

        PortalDesktopAppearance appearance(connect());
        // Still none right after construction, because the reply to the read has not arrived yet.
        QCOMPARE(appearance.colorSchemePreference(), Preference::none); // no waiting in the constructor
        QTRY_COMPARE(portal.asked, QStringList{QStringLiteral("org.freedesktop.appearance color-scheme")});
        QTRY_COMPARE(appearance.colorSchemePreference(), expected);

        // Releasing the name and the connection lets the next test register the fake again.
        portalBus.unregisterService(portalService);
        portalBus.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(portalBus.name());
    }

    void followsChanges()
    {
        QDBusConnection portalBus = connect();
        FakePortal portal;
        portal.answer = wrapped(2u, 1);
        QVERIFY(portalBus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(portalService));

        PortalDesktopAppearance appearance(connect());
        QTRY_COMPARE(appearance.colorSchemePreference(), Preference::light);
        // Created after the first read has settled, so the spy counts only changes that come from
        // signals.
        QSignalSpy changed(&appearance, &DesktopAppearance::colorSchemePreferenceChanged);

        const auto announce = [&](const QString &group, const QString &key, const QVariant &value) {
            QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface,
                                                             QStringLiteral("SettingChanged"));
            signal << group << key << QVariant::fromValue(QDBusVariant(value));
            QVERIFY(portalBus.send(signal));
        };
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
        QTRY_COMPARE(appearance.colorSchemePreference(), Preference::dark);
        QCOMPARE(changed.size(), 1);
        // Other settings pass by; then back to no preference.
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2u);
        announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2u);
        announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
        QTRY_COMPARE(appearance.colorSchemePreference(), Preference::none);
        QCOMPARE(changed.size(), 2);

        portalBus.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(portalBus.name());
    }

    void noPortalOrNoBusMeansNoPreference()
    {
        PortalDesktopAppearance withoutPortal(connect());
        QSignalSpy changed(&withoutPortal, &DesktopAppearance::colorSchemePreferenceChanged);
        // The bus answers at once that nobody serves the name.
        QDBusConnection probe = connect();
        QDBusMessage ping = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                           QStringLiteral("Read"));
        ping << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        // No one owns the portal name on the private bus, so the call fails with an error reply.
        QCOMPARE(probe.call(ping).type(), QDBusMessage::ErrorMessage);
        // The appearance keeps none and emits no change.
        QCOMPARE(withoutPortal.colorSchemePreference(), Preference::none);
        QCOMPARE(changed.size(), 0);

        // Nothing listens at this path, so the connection fails; the preference still comes out as
        // none.
        PortalDesktopAppearance withoutBus(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("nobus")), QStringLiteral("nobus")));
        QCOMPARE(withoutBus.colorSchemePreference(), Preference::none);
    }

    void preferenceFromValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Preference>("expected");
        QTest::newRow("bare uint") << QVariant(1u) << Preference::dark;
        // A signed int is not accepted; only an unsigned value maps to a preference.
        QTest::newRow("int is not the portal's type") << QVariant(1) << Preference::none;
        QTest::newRow("empty") << QVariant() << Preference::none;
        QTest::newRow("wrapped three times") << wrapped(2u, 3) << Preference::light;
    }
    void preferenceFromValue()
    {
        QFETCH(QVariant, value);
        QFETCH(Preference, expected);
        QCOMPARE(PortalDesktopAppearance::preferenceFromValue(value), expected);
    }
};

QTEST_GUILESS_MAIN(tst_PortalDesktopAppearance)
#include "tst_portaldesktopappearance.moc"
