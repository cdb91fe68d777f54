/*
 * Counts beads up to a full mala, then hands the repetitions and the whole seconds since the first
 * bead to the recorder and starts again at zero. The bead that completes a mala clears the count
 * before changed() is emitted, so its listeners never see a full count.
 */
#include "engine/yoga/JapaCounter.h"

#include "platform/Clock.h"
#include "platform/PracticeCues.h"

JapaCounter::JapaCounter(int mala, const Clock& clock, PracticeCues* cues, PracticeRecorder recorder, QObject* parent)
    : QObject(parent)
    , m_mala(std::max(1, mala))
    , m_clock(clock)
    , m_cues(cues)
    , m_recorder(std::move(recorder))
{}

void JapaCounter::bead()
{
    const qint64 now = m_clock.monotonicMs();
    if (!m_firstBeadMs)
        m_firstBeadMs = now;
    ++m_count;
    if (m_count < m_mala) {
        if (m_cues)
            m_cues->haptic(PracticeCues::Haptic::Selection);
        Q_EMIT changed();
        return;
    }
    if (m_cues) {
        m_cues->haptic(PracticeCues::Haptic::Heavy);
        m_cues->sound(PracticeCues::Sound::Alert);
    }
    // Measured from first bead to last, so a mala of one bead records 0 seconds.
    const qint64 secs = std::max<qint64>(0, now - *m_firstBeadMs) / 1000;
    if (m_recorder.japa)
        m_recorder.japa(m_mala);
    if (m_recorder.session)
        m_recorder.session(QStringLiteral("japa"), m_key, secs);
    ++m_malas;
    m_count = 0;
    m_firstBeadMs.reset();
    Q_EMIT changed();
}

void JapaCounter::reset()
{
    m_count = 0;
    m_firstBeadMs.reset();
    Q_EMIT changed();
}
