#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Activity & sleep": today's steps against the goal, the averages and the recent days, logging a day and
// deleting one, and the steps goal.
class ActivitySection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActivitySection)

public:
    ActivitySection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};

// The form of the daily steps goal and the trim of synced steps, started from the summary.
void editStepsGoal(RecordsPage& page, const Json& summary);
