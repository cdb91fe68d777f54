#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Health insights": the coach summary and the server's insight boxes, with the button that asks for a new
// coach summary.
class InsightsSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsightsSection)

public:
    InsightsSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
