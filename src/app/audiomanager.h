#pragma once

#include "vocabulary/resourcenames.h"

#include <QLatin1StringView>
#include <QObject>
#include <QString>

class Notifications;
class Settings;
class SoundPlayer;

// Plays a short sound for five events of the program: an entry copied, an entry
// deleted, a paste, the history window shown and the history cleared. It
// listens from the moment it is built, so sounds play from the first event on.
class AudioManager : public QObject
{
    Q_OBJECT
public:
    struct Sound
    {
        QLatin1StringView name;
        float volumeBoost;
    };
    static constexpr Sound itemCopiedSound{ResourceNames::itemCopiedSound, 0.0f};
    static constexpr Sound itemDeletedSound{ResourceNames::itemDeletedSound, 0.0f};
    static constexpr Sound itemPastedSound{ResourceNames::itemPastedSound, 0.0f};
    static constexpr Sound clipboardActivatedSound{ResourceNames::clipboardActivatedSound, 0.6f};
    static constexpr Sound historyClearedSound{ResourceNames::historyClearedSound, 0.0f};

    AudioManager(Notifications &notifications, const Settings &settings, SoundPlayer &player,
                 QObject *parent = nullptr);

    // Plays a sound of the resources unless sound effects are off. Its volume is
    // v + v * boost for the setting v, within the player's range 0 to 1.
    void play(const Sound &sound);

    // The volume a sound plays at for a given volume setting.
    static float volume(float setting, float boost);

private:
    const Settings &m_settings;
    SoundPlayer &m_player;
};
