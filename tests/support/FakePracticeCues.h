#pragma once

#include "platform/PracticeCues.h"

#include <QStringList>

// Records every cue as a word: "selection", "medium", "heavy", "click", "alert".
class FakePracticeCues final : public PracticeCues
{
public:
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

    const QStringList& cues() const { return m_cues; }
    // The cues since the last call.
    QStringList take() { return std::exchange(m_cues, {}); }

private:
    QStringList m_cues;
};
