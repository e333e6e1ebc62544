/*
 * Records each play request as a path and volume pair in the public list, which tests compare
 * through the defaulted equality.
 */
#pragma once

#include "platform/soundplayer.h"

#include <QList>

// Plays nothing: records each sound asked for.
class MemorySoundPlayer : public SoundPlayer
{
public:
    struct Played
    {
        QString path;
        float volume;
        bool operator==(const Played &) const = default;
    };

    void play(const QString &path, float volume) override { played.append({path, volume}); }

    QList<Played> played;
};
