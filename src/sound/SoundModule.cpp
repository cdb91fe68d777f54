// The sound module: the practice cues' sounds through Qt Multimedia, loaded by DesktopPracticeCues on the first
// cue that has a sound.
#include "platform/gui/SoundPlayer.h"

#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

namespace {

class EffectPlayer final : public SoundPlayer
{
public:
    bool play(const QString& resource) override
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            return false;
        QSoundEffect*& slot = m_effects[resource];
        if (!slot) {
            slot = new QSoundEffect(&m_owner);
            slot->setSource(QUrl(QStringLiteral("qrc") + resource));
            slot->setVolume(0.6f);
        }
        if (slot->status() == QSoundEffect::Error)
            return false;
        slot->play();
        return true;
    }

private:
    QObject m_owner;
    QHash<QString, QSoundEffect*> m_effects;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundPlayer* healthCreateSoundPlayer()
{
    return new EffectPlayer;
}
