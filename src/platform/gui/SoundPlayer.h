#pragma once

#include <QString>

// What the sound module gives the practice cues: plays a sound from the resources, false when it cannot be
// played now (no audio output, a file it cannot read). The module is a library of its own, loaded on the first
// cue, so the audio stack and its libraries are not loaded and relocated before the first frame of every start.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual bool play(const QString& resource) = 0;
};

// The module's one entry point, looked up by this name.
using SoundPlayerFactory = SoundPlayer* (*)();
inline constexpr char kSoundPlayerFactory[] = "healthCreateSoundPlayer";
