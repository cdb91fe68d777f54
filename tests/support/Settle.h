#pragma once

#include <QCoreApplication>
#include <QEvent>

// Lets the queued work of a step run before a test looks: posted events, widgets deleted later and what those
// post in turn.
inline void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
