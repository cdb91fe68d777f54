#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

class BottomSheet;

// "Vitals": the BMI tile, one tile per vital kind with its latest reading and the last few values, and the
// form that logs a reading. A tile opens the kind's history.
class VitalsSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VitalsSection)

public:
    VitalsSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};

// The history sheet of one entry of the summary's "vitals", as it is now: a chart of its readings and one
// row per reading, the last first, each with a delete button (which closes the sheet and posts at once).
BottomSheet* showVitalHistory(RecordsPage& page, const Json& vital);
