#pragma once

// Haptic feedback and short sounds that mark the moments of a practice. On a desktop without a vibration
// motor the haptics do nothing and only the sounds are heard.
class PracticeCues
{
public:
    enum class Haptic { Selection, Medium, Heavy };
    enum class Sound { Click, Alert };

    virtual ~PracticeCues() = default;
    virtual void haptic(Haptic kind) = 0;
    virtual void sound(Sound kind) = 0;
};
