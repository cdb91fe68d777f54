#pragma once

#include "platform/PracticeCues.h"

#include <QStringList>

// Records every cue as a word: "selection", "medium", "heavy", "click", "alert"; the moments of a practice
// give their haptic and click as on a phone, and are kept apart as "start", "step", "bell", "finish".
class FakePracticeCues final : public PracticeCues
{
public:
    void moment(Moment m) override
    {
        static const char* names[] = {"start", "step", "bell", "finish"};
        m_moments << QString::fromLatin1(names[static_cast<int>(m)]);
        PracticeCues::moment(m);
    }
    void haptic(Haptic kind) override
    {
        m_cues << (kind == Haptic::Selection ? QStringLiteral("selection")
                   : kind == Haptic::Medium  ? QStringLiteral("medium")
                                             : QStringLiteral("heavy"));
    }
    void sound(Sound kind) override
    {
        m_cues << (kind == Sound::Click ? QStringLiteral("click") : QStringLiteral("alert"));
    }

    // A desktop's cues are only heard; a phone's are felt as well.
    bool vibrates() const override { return !heardOnly; }
    bool heardOnly = false;

    const QStringList& cues() const { return m_cues; }
    // The cues since the last call.
    QStringList take() { return std::exchange(m_cues, {}); }
    // The moments since the last call.
    QStringList takeMoments() { return std::exchange(m_moments, {}); }

private:
    QStringList m_cues;
    QStringList m_moments;
};
