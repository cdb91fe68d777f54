#include "platform/gui/DesktopPracticeCues.h"

#include <QApplication>
#include <QUrl>

#ifdef HEALTH_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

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
    if (QSoundEffect* e = effect(resource)) {
        e->play();
        return;
    }
    QApplication::beep();
}

QSoundEffect* DesktopPracticeCues::effect(const char* resource)
{
#ifdef HEALTH_HAVE_MULTIMEDIA
    if (QMediaDevices::defaultAudioOutput().isNull())
        return nullptr;
    const QString key = QLatin1String(resource);
    QSoundEffect*& slot = m_effects[key];
    if (!slot) {
        slot = new QSoundEffect(this);
        slot->setSource(QUrl(QStringLiteral("qrc") + key));
        slot->setVolume(0.6f);
    }
    return slot->status() == QSoundEffect::Error ? nullptr : slot;
#else
    Q_UNUSED(resource)
    return nullptr;
#endif
}
