/*
 * Tests AudioManager against in-memory settings and a player that records each play. Every
 * notification signal must play exactly one sound, with a fixed path and volume. The volume
 * setting and the effects switch must be read again at each sound. A stored volume that is not a
 * finite number must come out as silence. Each test makes its own Rig, so no setting carries over
 * from one test to the next.
 */
#include "app/audiomanager.h"
#include "core/notifications.h"
#include "platform/memory/memorysoundplayer.h"
#include "support/memorysettings.h"

#include <QtTest>
#include <functional>

namespace {

using Post = std::function<void(Notifications &)>;

// The MemorySettings base is constructed before the members, so settings exists when audio takes
// references to notifications, settings and player.
struct Rig : MemorySettings
{
    Notifications notifications;
    MemorySoundPlayer player;
    AudioManager audio{notifications, settings, player};
};

} // namespace

// Registers the std::function type so that QTest can use it as a data column.
Q_DECLARE_METATYPE(Post)

class TestAudioManager : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a signal with the file and volume it must play at the default setting; the
    // history row's 0.72 is the default 0.45 times the 1.6 boost.
    void eachEventPlaysItsSound_data()
    {
        QTest::addColumn<Post>("post");
        QTest::addColumn<QString>("path");
        QTest::addColumn<float>("volume");
        QTest::newRow("copied") << Post([](Notifications &n) { emit n.itemCopied(); })
                                << QStringLiteral(":/sounds/air_pump_06.wav") << 0.45f;
        QTest::newRow("deleted") << Post([](Notifications &n) { emit n.itemDeleted(); })
                                 << QStringLiteral(":/sounds/air_pump_10.wav") << 0.45f;
        QTest::newRow("pasted") << Post([](Notifications &n) { emit n.pasteSucceeded(nullptr); })
                                << QStringLiteral(":/sounds/air_pump_01.wav") << 0.45f;
        QTest::newRow("history shown") << Post([](Notifications &n) { emit n.clipboardActivated(); })
                                       << QStringLiteral(":/sounds/air_pump_short.wav") << 0.72f;
        QTest::newRow("history cleared") << Post([](Notifications &n) { emit n.historyCleared(); })
                                         << QStringLiteral(":/sounds/air_pump_12.wav") << 0.45f;
    }

    void eachEventPlaysItsSound()
    {
        QFETCH(Post, post);
        QFETCH(QString, path);
        QFETCH(float, volume);
        Rig rig;
        post(rig.notifications);
        // Exactly one play per signal: not an extra sound and not a missing one.
        QCOMPARE(rig.player.played.size(), 1);
        QCOMPARE(rig.player.played[0].path, path);
        // Plain qFuzzyCompare is enough here because no expected volume in these rows is 0.
        QVERIFY(qFuzzyCompare(rig.player.played[0].volume, volume));
    }

    // The history sound is 1.6 times as loud, but never above the player's 1.
    void volumeFollowsTheSettingAtEachSound_data()
    {
        QTest::addColumn<float>("setting");
        QTest::addColumn<float>("plain");
        QTest::addColumn<float>("boosted");
        // Worked rows: 0.625 × 1.6 is exactly 1; 0.8 × 1.6 = 1.28 is capped at 1; a negative
        // setting gives 0 for both sounds.
        QTest::newRow("muted") << 0.0f << 0.0f << 0.0f;
        QTest::newRow("default") << 0.45f << 0.45f << 0.72f;
        QTest::newRow("boost reaches 1") << 0.625f << 0.625f << 1.0f;
        QTest::newRow("boost above 1") << 0.8f << 0.8f << 1.0f;
        QTest::newRow("full") << 1.0f << 1.0f << 1.0f;
        QTest::newRow("negative") << -0.5f << 0.0f << 0.0f;
    }

    void volumeFollowsTheSettingAtEachSound()
    {
        QFETCH(float, setting);
        QFETCH(float, plain);
        QFETCH(float, boosted);
        Rig rig;
        rig.settings.set(SettingsKeys::soundVolume, setting);
        // Emitted in this order, so played[0] is the plain copy sound and played[1] is the boosted
        // history sound.
        emit rig.notifications.itemCopied();
        emit rig.notifications.clipboardActivated();
        QCOMPARE(rig.player.played.size(), 2);
        // 1 is added to both sides because qFuzzyCompare cannot match a value against 0, as in the
        // muted rows; on failure the message prints the actual volume.
        QVERIFY2(qFuzzyCompare(1.0f + rig.player.played[0].volume, 1.0f + plain),
                 qPrintable(QString::number(rig.player.played[0].volume)));
        QVERIFY2(qFuzzyCompare(1.0f + rig.player.played[1].volume, 1.0f + boosted),
                 qPrintable(QString::number(rig.player.played[1].volume)));
    }

    void soundEffectsOffPlayNothing()
    {
        Rig rig;
        // With effects off, none of the five signals may play a sound.
        rig.settings.set(SettingsKeys::soundEffectsEnabled, false);
        emit rig.notifications.itemCopied();
        emit rig.notifications.itemDeleted();
        emit rig.notifications.pasteSucceeded(nullptr);
        emit rig.notifications.clipboardActivated();
        emit rig.notifications.historyCleared();
        QVERIFY(rig.player.played.isEmpty());

        // Read at each sound: turned back on, the next event plays.
        rig.settings.set(SettingsKeys::soundEffectsEnabled, true);
        emit rig.notifications.itemCopied();
        QCOMPARE(rig.player.played.size(), 1);
    }

    // A stored volume that is not a number plays nothing rather than at random.
    void unreadableVolumeIsSilence()
    {
        // NaN and infinity both give 0, whatever the second argument is.
        QCOMPARE(AudioManager::volume(std::numeric_limits<float>::quiet_NaN(), 0.6f), 0.0f);
        QCOMPARE(AudioManager::volume(std::numeric_limits<float>::infinity(), 0.0f), 0.0f);
    }
};

QTEST_GUILESS_MAIN(TestAudioManager)
#include "tst_audiomanager.moc"
