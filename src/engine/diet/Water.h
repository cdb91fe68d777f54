#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

// A drink, snack or detox item: its name and the second line under it.
struct WaterItem
{
    QString name;
    QString line;
};

// The water and drinks plan after its check, its values in their text form, untranslated.
struct WaterAnswer
{
    QList<QPair<QString, QString>> environments; // key, label
    QStringList conditions;
    QString glasses;
    double litres = 0;
    QStringList schedule;
    QString waterNote;
    QString servings;
    QStringList fruitWhen;
    QStringList picks;
    QString fruitNote;
    std::vector<WaterItem> beverages, snacks, detox;
    QStringList activities;
};

// Fails when a member the page draws is missing or of another type, or "environments" offers no choice.
Result<WaterAnswer> readWaterAnswer(const Json& answer);

// The line under an item: its quantity, frequency and time, each when present and not "—", joined with " · ",
// then its note when not empty.
QString waterItemLine(const Json& item);
