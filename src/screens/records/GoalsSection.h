#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Health goals": each goal with its progress; goals are added, marked done and deleted through the page.
class GoalsSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoalsSection)

public:
    GoalsSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
