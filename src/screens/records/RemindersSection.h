#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Medicines & appointments": one block per entry with its adherence, what is due and a chip per dose
// slot of today; entries are added, paused or resumed, deleted and their doses ticked through the page.
class RemindersSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemindersSection)

public:
    RemindersSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
