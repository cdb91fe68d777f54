#pragma once

// Haptic feedback and short sounds that mark the moments of a practice. On a desktop without a vibration
// motor the haptics do nothing and only the sounds are heard.
class PracticeCues
{
public:
    enum class Haptic { Selection, Medium, Heavy };
    enum class Sound { Click, Alert };
    // The moments of a timed practice: its start, a change of step, the soft interval bell of a meditation,
    // and its finish.
    enum class Moment { Start, Step, Bell, Finish };

    virtual ~PracticeCues() = default;
    virtual void haptic(Haptic kind) = 0;
    virtual void sound(Sound kind) = 0;
    // The cue of a moment: a heavy impact for the start and the finish, a medium one for a step or a bell,
    // each followed by the click. A desktop, where the impacts cannot be felt, gives each moment its own sound.
    virtual void moment(Moment m)
    {
        haptic(m == Moment::Start || m == Moment::Finish ? Haptic::Heavy : Haptic::Medium);
        sound(Sound::Click);
    }
    // Whether the cues are felt (a vibration motor) rather than only heard; the cue switch shows which.
    virtual bool vibrates() const { return true; }
};
