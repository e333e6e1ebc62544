#pragma once

#include "platform/soundplayer.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QSoundEffect;

// Sounds through QSoundEffect, a fresh effect for every sound: deleting the
// previous one stops it, so one sound plays at a time. An effect holds an
// audio stream while it lives and wakes nothing up once it has played.
//
// A file that cannot be decoded ends in an Error state, but some broken files
// (a truncated WAVE header) stay Loading for ever without a signal, so a
// sound not ready after loadTimeoutMs counts as failed too. Both write
// "Error in playing sound file: " and the reason.
//
// Without an audio output (no sound server) nothing is played: that is the
// machine being mute, not an error.
class SoundEffectPlayer : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    static constexpr int loadTimeoutMs = 2000;

    // hasAudioOutput tells whether there is anywhere to play to; by default
    // the system's list of audio outputs is asked at each sound.
    explicit SoundEffectPlayer(std::function<bool()> hasAudioOutput = {}, QObject *parent = nullptr);
    ~SoundEffectPlayer() override;

    void play(const QString &path, float volume) override;

    // The effect of the latest sound, while it lives (for tests).
    QSoundEffect *currentEffect() const { return m_effect.get(); }

private:
    void onStatusChanged();
    void fail(const QString &reason);

    std::function<bool()> m_hasAudioOutput;
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_fileName;
    QTimer m_loadTimeout;
};
