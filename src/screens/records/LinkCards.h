#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

// "Wearable sync": the private links through which a watch, phone automation or app sends daily activity;
// links are made, copied, rotated and removed, and days imported as lines of text.
class SyncCard final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncCard)

public:
    SyncCard(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};

// "Share with a doctor": the private, expiring links to the records; links are made, copied, opened in the
// browser and stopped.
class ShareCard final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareCard)

public:
    ShareCard(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};
