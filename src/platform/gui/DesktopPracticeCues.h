#pragma once

#include "platform/PracticeCues.h"

#include <QObject>

class QSoundEffect;

// The desktop's cues: no vibration motor, so haptics do nothing; the click and the alert are two short
// sounds from the resources, played through Qt Multimedia where the build has it and an audio output exists,
// else the system beep.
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

    static const char* resourceOf(Sound kind);

private:
    QSoundEffect* effect(Sound kind);

    QSoundEffect* m_click = nullptr;
    QSoundEffect* m_alert = nullptr;
};
