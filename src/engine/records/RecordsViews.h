#pragma once

#include "api/Fields.h"
#include "utils/Json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// What each section of the records page shows, read from the summary: every text final (translated where
// the screen's own, as the server gave it where the server's), every colour decided. The sections only draw
// these. A missing list counts as empty and an entry of the wrong type is skipped.
namespace records {

using Options = QList<QPair<QString, QString>>; // option key -> shown label, in order

// ---- Health insights -----------------------------------------------------------------------------------

struct InsightBox
{
    QString text;
    quint32 color = 0;
};

struct InsightsView
{
    QString coach; // empty: no coach text
    bool hint = false;
    QList<InsightBox> boxes;
};
InsightsView insightsView(const Json& summary);

// ---- Vitals --------------------------------------------------------------------------------------------

struct StatTileView
{
    QString label;
    QString value;
    QString sub;
    quint32 color = 0;
};

struct VitalTileView
{
    QString label;
    QString value;
    QString note;
    Json vital; // the entry as it was, for its history sheet
};

struct VitalsView
{
    std::optional<StatTileView> bmi;
    bool hint = false;
    QList<VitalTileView> tiles;
    Options kinds; // the "Log a reading" choice
};
VitalsView vitalsView(const Json& summary);

struct VitalReadingRow
{
    QString title;
    QString sub;
    std::optional<qint64> id; // none: the reading cannot be deleted from here
};

struct VitalHistoryView
{
    QString title;
    QList<double> spark;         // empty: no chart (fewer than two readings)
    QList<VitalReadingRow> rows; // the last reading first
};
VitalHistoryView vitalHistoryView(const Json& vital);

// ---- Medicines and appointments ------------------------------------------------------------------------

struct DoseSlotView
{
    QString slot;
    bool taken = false;
};

struct ReminderView
{
    std::optional<qint64> id;
    bool appointment = false;
    QString title;
    std::optional<QString> pct;
    quint32 pctColor = 0;
    bool active = true;
    QString due;        // empty: no due line
    bool doses = false; // a chip row, possibly empty
    QList<DoseSlotView> slots;
};
QList<ReminderView> remindersView(const Json& summary);

// ---- Activity, symptoms and goals ----------------------------------------------------------------------

struct DayRowView
{
    QString text;
    std::optional<qint64> id;
};

struct ActivityView
{
    QString stepsLine;
    double share = 0;
    quint32 barColor = 0;
    QStringList averages;
    QList<DayRowView> rows;
    Fields goalForm; // what the steps-goal form starts with
};
ActivityView activityView(const Json& summary);

struct SymptomView
{
    std::optional<qint64> id;
    quint32 dot = 0;
    QString title;
    QString sub;
    bool resolved = false;
};
QList<SymptomView> symptomsView(const Json& summary);

struct GoalView
{
    std::optional<qint64> id;
    QString title;
    bool achieved = false;
    bool done = false;
    QString progress; // empty: no current and target line
    std::optional<double> share;
    quint32 barColor = 0;
};
QList<GoalView> goalsView(const Json& summary);
// The "Track a reading" choice: no reading first, then the summary's kinds.
Options goalKinds(const Json& summary);

// ---- Documents -----------------------------------------------------------------------------------------

struct DocumentRowView
{
    std::optional<qint64> id;
    bool image = false;
    QString title;
    QString sub;
    std::optional<QString> origName;
};

struct DocumentsView
{
    QList<DocumentRowView> rows;
    Options kinds;
};
DocumentsView documentsView(const Json& summary);

// ---- Profile, sync and share ---------------------------------------------------------------------------

struct ProfileField
{
    const char* key;
    const char* formLabel;
    const char* cardLabel;
    bool number;
    bool multiline;
};
// The thirteen fields in their fixed order.
const QList<ProfileField>& profileFields();

struct ProfileView
{
    QList<QPair<QString, QString>> items; // translated card label, shown value
    Fields form;                          // every field's starting text, in order
};
ProfileView profileView(const Json& summary);

struct LinkRowView
{
    std::optional<qint64> id;
    bool full = false; // shares only: documents too
    QString title;
    QString sub;
    QString url;
    bool validUrl = false; // an http or https address: the only kind copied or opened
};
QList<LinkRowView> syncView(const Json& summary);
QList<LinkRowView> sharesView(const Json& summary);

} // namespace records
