/*
 * Checks the cue sounds as bytes and the cues as calls. The sounds are opened under the resource
 * names that the cue class gives, and their WAV headers are read at fixed offsets. Giving cues has
 * to return normally without a sound device. Where a sound module directory is defined at build
 * time, the module's factory must be found there and return a player.
 */
#include "platform/gui/DesktopPracticeCues.h"
#include "platform/gui/SoundPlayer.h"

#include <QFile>
#include <QLibrary>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

TEST(DesktopPracticeCues, SoundsAreShortPlainWaves)
{
    for (auto kind : {PracticeCues::Sound::Click, PracticeCues::Sound::Alert}) {
        QFile f(QLatin1String(DesktopPracticeCues::resourceOf(kind)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << DesktopPracticeCues::resourceOf(kind);
        const QByteArray wav = f.readAll();
        // The readers below index the raw bytes without a bounds check, so a full 44-byte header
        // must be there first.
        ASSERT_GE(wav.size(), 44);
        EXPECT_EQ(wav.left(4), QByteArrayLiteral("RIFF"));
        EXPECT_EQ(wav.mid(8, 8), QByteArrayLiteral("WAVEfmt "));
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        EXPECT_EQ(u16(20), 1) << "PCM";
        EXPECT_EQ(u16(22), 1) << "mono";
        EXPECT_EQ(u16(34), 16);
        EXPECT_EQ(wav.mid(36, 4), QByteArrayLiteral("data"));
        EXPECT_EQ(u32(40), quint32(wav.size() - 44));
        // A mono 16-bit sample takes 2 bytes, so 8820 data bytes at 44100 Hz would last 0.1 s.
        const double seconds = double(u32(40)) / (u32(24) * 2);
        EXPECT_GT(seconds, 0.01);
        EXPECT_LT(seconds, 0.5) << "a cue, not a tune";
    }
}

TEST(DesktopPracticeCues, EveryCueCanBeGivenWithoutASoundDevice)
{
    DesktopPracticeCues cues;
    for (auto h : {PracticeCues::Haptic::Selection, PracticeCues::Haptic::Medium, PracticeCues::Haptic::Heavy})
        cues.haptic(h);
    cues.sound(PracticeCues::Sound::Click);
    cues.sound(PracticeCues::Sound::Alert);
    SUCCEED();
}

#ifdef HEALTH_SOUND_MODULE_DIR
TEST(DesktopPracticeCues, TheSoundModuleBesideTheProgramGivesAPlayer)
{
    QLibrary module(QStringLiteral(HEALTH_SOUND_MODULE_DIR "/health_sound"));
    const auto create = reinterpret_cast<SoundPlayerFactory>(module.resolve(kSoundPlayerFactory));
    ASSERT_NE(create, nullptr) << qPrintable(module.errorString());
    const std::unique_ptr<SoundPlayer> player(create());
    ASSERT_NE(player, nullptr);
    player->play(QLatin1String(DesktopPracticeCues::resourceOf(PracticeCues::Sound::Click)));
}
#endif
