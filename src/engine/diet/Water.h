#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

// A drink, snack or detox item: its name and the parts of the second line under it, each a text of the server
// that the page translates on its own ("1 glass", "daily"), so a part is translated once for every item.
struct WaterItem
{
    QString name;
    QStringList parts;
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

// The parts of the line under an item, which the page joins with " · ": its quantity, frequency and time, each
// when present and not "—", then its note when not empty.
QStringList waterItemParts(const Json& item);
