#pragma once

#include <QString>
#include <functional>

// Where played practice is written down, so the players and the japa counter need not know the store: a
// played session as its kind ("breath", "yoga", "meditate" or "japa"), the key of what was played and the
// seconds practised; and the repetitions of a full mala. Either part may be empty, then nothing is recorded.
struct PracticeRecorder
{
    std::function<void(const QString& kind, const QString& key, qint64 secs)> session;
    std::function<void(qint64 count)> japa;
};
