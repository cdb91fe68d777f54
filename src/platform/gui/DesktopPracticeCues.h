#pragma once

#include "platform/PracticeCues.h"

#include <QObject>
#include <memory>

class SoundPlayer;

// The desktop's cues: no vibration motor, so haptics do nothing and every moment of a practice has a sound of
// its own (start, step, interval bell, finish), besides the click and the alert. The sounds come from the
// resources and play through the sound module (Qt Multimedia) where the build has it and an audio output
// exists, else the system beep.
class DesktopPracticeCues final
    : public QObject
    , public PracticeCues
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPracticeCues)

public:
    explicit DesktopPracticeCues(QObject* parent = nullptr);
    ~DesktopPracticeCues() override;

    void haptic(Haptic kind) override;
    void sound(Sound kind) override;
    void moment(Moment m) override;
    bool vibrates() const override { return false; }

    static const char* resourceOf(Sound kind);
    static const char* resourceOf(Moment m);

private:
    void play(const char* resource);
    SoundPlayer* player();

    std::unique_ptr<SoundPlayer> m_player;
    bool m_triedModule = false;
};
