#pragma once

// The heavy profiles the benchmarks measure at: a person who has kept the application for years. At scale 1,
// a year of practice sessions and sadhana days, 50 habits marked over two years, 500 clients with 20 sessions
// each, a year of daily-routine ticks and 200 examinations; scale 10 and 100 have ten and a hundred times as
// many of each (the practice log keeps its last 2,000 sessions, as the application does). Every value is
// written in the very text the application's stores write, with days ending on the given day.

#include "platform/Preferences.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace heavy {

struct Profile
{
    int scale = 1;
    QDate today = QDate::currentDate();

    int practiceDays() const { return 365 * scale; }
    int sadhanaDays() const { return 365 * scale; }
    int habits() const { return 50 * scale; }
    int habitDays() const { return 2 * 365; }
    int clients() const { return 500 * scale; }
    int sessionsPerClient() const { return 20; }
    int tickDays() const { return 365 * scale; }
    int exams() const { return 200 * scale; }
};

// Each stored key of the profile and its text as UTF-8, in the order the stores write them.
QList<QPair<QString, QByteArray>> values(const Profile& profile);

// The same keys as one transaction.
PrefBatch batch(const Profile& profile);

// Writes the profile into the preferences file at `path` (created with its folder when missing; keys of an
// existing file that the profile does not name are left as they are). False when the write did not land.
bool write(const Profile& profile, const QString& path);

// Where the application run with HOME set to `home` (and no XDG_DATA_HOME) keeps its preferences.
QString prefsFileUnderHome(const QString& home);

} // namespace heavy
