#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The periods the progress page offers, in days; the first load asks for 90.
const QStringList& studyPeriods();
QString defaultStudyPeriod();

// A logged day.
struct StudyRow
{
    qint64 id = 0;
    QString logDate;
    Json kcal;
    Json protein; // null when not given
    QString source;
    Json weight; // null when not given
    QString notes;
};

// A week of the table; every figure is null when not given.
struct StudyWeek
{
    QString start;
    Json days;
    Json avgWt, dWt, avgKcal, avgProt;
    Json adh, ca, fe, b12;
};

struct StudyProjection
{
    Json goal;
    Json weeks;
    QString eta;
};

// The progress answer after its check. Figures the page shows "as text" keep the answer's own value.
struct StudyAnswer
{
    Json nDays;
    Json avgKcal;
    Json avgProtein;
    Json adherence; // null when not given, as every optional figure below
    Json wEnd;
    Json wChange;
    Json slope;
    Json energyBal;
    Json protAdeq;
    std::optional<StudyProjection> proj;
    QList<QPair<QString, Json>> low; // nutrient key -> share of the need, in the answer's order
    std::vector<StudyWeek> weekly;   // in the answer's order
    std::vector<StudyRow> rows;      // in the answer's order
    QList<double> kcals;             // the chart series, without the members that are no numbers
    QList<double> weights;
};

// Fails when "summary" or "analysis" is no object, a figure the page draws is missing or of another type, a
// list holds something else, or a logged day has an id that is no whole number (it goes into the delete path).
Result<StudyAnswer> readStudyAnswer(const Json& answer);

// A number as the answer wrote it: a whole number without decimals, a fraction with its own.
QString valueText(const Json& v);
// valueText followed by "%", or "—" for no value.
QString percentText(const Json& v);
// The line under the weight: a "+" for a gain, then the change in kg; empty without a change.
QString weightChangeText(const Json& change);

// The lines of the analysis card, without the heading of the nutrients running short.
QStringList studyAnalysisLines(const StudyAnswer& a);
// Whether the analysis has nothing but the hint to offer (the protein line does not count).
bool studyNeedsMoreDays(const StudyAnswer& a);

// The log as shown: the answer's last row first, at most 60 rows.
inline constexpr int studyLogLimit = 60;
std::vector<const StudyRow*> studyLog(const StudyAnswer& a);
QString studyRowTitle(const StudyRow& row);
QString studyRowLine(const StudyRow& row);

// The path that deletes a logged day.
QString studyDeletePath(qint64 rowId);
