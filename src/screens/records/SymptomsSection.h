#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Symptoms": the symptoms log with severity and status; a symptom is logged, resolved (or made active
// again) and deleted through the page.
class SymptomsSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymptomsSection)

public:
    SymptomsSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
