#include "platform/gui/DesktopPracticeCues.h"

#include "platform/gui/SoundPlayer.h"

#include <QApplication>
#include <QLibrary>

DesktopPracticeCues::DesktopPracticeCues(QObject* parent)
    : QObject(parent)
{}

DesktopPracticeCues::~DesktopPracticeCues() = default;

const char* DesktopPracticeCues::resourceOf(Sound kind)
{
    return kind == Sound::Click ? ":/assets/sounds/click.wav" : ":/assets/sounds/alert.wav";
}

const char* DesktopPracticeCues::resourceOf(Moment m)
{
    switch (m) {
    case Moment::Start:
        return ":/assets/sounds/start.wav";
    case Moment::Bell:
        return ":/assets/sounds/bell.wav";
    case Moment::Finish:
        return ":/assets/sounds/finish.wav";
    case Moment::Step:
        break;
    }
    return ":/assets/sounds/click.wav";
}

void DesktopPracticeCues::haptic(Haptic)
{
    // A desktop has nothing to vibrate.
}

void DesktopPracticeCues::sound(Sound kind)
{
    play(resourceOf(kind));
}

void DesktopPracticeCues::moment(Moment m)
{
    // The impacts cannot be felt here, so the sound alone must tell the moments apart.
    play(resourceOf(m));
}

void DesktopPracticeCues::play(const char* resource)
{
    if (SoundPlayer* p = player(); p && p->play(QLatin1String(resource)))
        return;
    QApplication::beep();
}

SoundPlayer* DesktopPracticeCues::player()
{
    if (!m_triedModule) {
        // Beside the program; a build or an installation without it plays the system beep.
        m_triedModule = true;
        QLibrary module(QApplication::applicationDirPath() + QStringLiteral("/health_sound"));
        if (auto create = reinterpret_cast<SoundPlayerFactory>(module.resolve(kSoundPlayerFactory)))
            m_player.reset(create());
    }
    return m_player.get();
}
