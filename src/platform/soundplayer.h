#pragma once

#include <QString>

// Plays short sound files, one at a time.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Plays the WAVE file at path (a file or a ":/" resource) at a volume
    // between 0 and 1. The sound still playing stops: a new one replaces it.
    // A file that does not exist plays nothing and says nothing.
    virtual void play(const QString &path, float volume) = 0;
};
