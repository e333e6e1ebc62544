#include "app/audiomanager.h"

#include "core/notifications.h"
#include "core/settings.h"
#include "platform/soundplayer.h"

#include <algorithm>
#include <cmath>

AudioManager::AudioManager(Notifications &notifications, const Settings &settings, SoundPlayer &player,
                           QObject *parent)
    : QObject(parent), m_settings(settings), m_player(player)
{
    connect(&notifications, &Notifications::itemCopied, this, [this] { play(itemCopiedSound); });
    connect(&notifications, &Notifications::itemDeleted, this, [this] { play(itemDeletedSound); });
    connect(&notifications, &Notifications::pasteSucceeded, this, [this] { play(itemPastedSound); });
    connect(&notifications, &Notifications::clipboardActivated, this, [this] { play(clipboardActivatedSound); });
    connect(&notifications, &Notifications::historyCleared, this, [this] { play(historyClearedSound); });
}

void AudioManager::play(const Sound &sound)
{
    if (!m_settings.get(SettingsKeys::soundEffectsEnabled))
        return;
    m_player.play(ResourceNames::soundPath(sound.name), volume(m_settings.get(SettingsKeys::soundVolume), sound.volumeBoost));
}

// The boosted sound can come out above 1 (a setting above 0.625); the player
// cannot go louder than 1, so it plays at 1. A stored volume that is not a
// finite number, or is below 0, is silence.
float AudioManager::volume(float setting, float boost)
{
    const float v = setting + setting * boost;
    if (!std::isfinite(v) || v <= 0.0f)
        return 0.0f;
    return std::min(v, 1.0f);
}
