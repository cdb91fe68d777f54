#pragma once

#include "engine/yoga/PracticeRecorder.h"

#include <QObject>
#include <QString>
#include <optional>

class Clock;
class PracticeCues;

// The japa counter: one bead per repetition of a mantra. A full mala adds its repetitions to the all-time
// total and records a "japa" session of the time since its first bead (the log drops one under 30 seconds).
class JapaCounter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JapaCounter)

public:
    JapaCounter(int mala, const Clock& clock, PracticeCues* cues, PracticeRecorder recorder, QObject* parent = nullptr);

    int mala() const { return m_mala; }
    int count() const { return m_count; }
    int malas() const { return m_malas; }
    // The key japa sessions are logged under: the meditation chosen on the tab.
    void setSessionKey(const QString& key) { m_key = key; }
    const QString& sessionKey() const { return m_key; }

    void bead();
    void reset(); // the count of the current mala only; the malas stay

Q_SIGNALS:
    void changed();

private:
    int m_mala;
    const Clock& m_clock;
    PracticeCues* m_cues;
    PracticeRecorder m_recorder;
    QString m_key = QStringLiteral("breath");
    int m_count = 0;
    int m_malas = 0;
    std::optional<qint64> m_firstBeadMs; // monotonic, so a clock set back cannot shorten or lengthen a mala
};
