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

void DesktopPracticeCues::haptic(Haptic)
{
    // A desktop has nothing to vibrate.
}

void DesktopPracticeCues::sound(Sound kind)
{
    if (QSoundEffect* e = effect(kind)) {
        e->play();
        return;
    }
    QApplication::beep();
}

QSoundEffect* DesktopPracticeCues::effect(Sound kind)
{
#ifdef HEALTH_HAVE_MULTIMEDIA
    if (QMediaDevices::defaultAudioOutput().isNull())
        return nullptr;
    QSoundEffect*& slot = kind == Sound::Click ? m_click : m_alert;
    if (!slot) {
        slot = new QSoundEffect(this);
        slot->setSource(QUrl(QStringLiteral("qrc") + QLatin1String(resourceOf(kind))));
        slot->setVolume(0.6f);
    }
    return slot->status() == QSoundEffect::Error ? nullptr : slot;
#else
    Q_UNUSED(kind)
    return nullptr;
#endif
}
