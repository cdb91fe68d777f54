#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Health profile": the subject's profile fields that have a value, and the form that edits all thirteen.
class ProfileCard final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileCard)

public:
    ProfileCard(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
