#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One sweetener of the ranking, its values in their text form, untranslated.
struct SweetenerEntry
{
    QString key;
    QString name;
    std::optional<QString> verdict; // none when the answer gives none
    QString gi;
    QString kcal;
    QString speed;
    QString diabetic;
    QString note;
    bool picked = false; // the one the site recommends
};

struct SweetenersAnswer
{
    QStringList conditions;
    QString reason;
    std::vector<SweetenerEntry> sweeteners; // in the site's order
};

// Fails when the answer is no object, "reason" is no text, "conditions" is present but not a list of texts,
// "sweeteners" is no list, or an entry is no object, lacks one of its values, holds a list or an object where a
// value belongs, or holds a verdict that is no text.
Result<SweetenersAnswer> readSweetenersAnswer(const Json& answer);

// The outline of a verdict's chip (ARGB); the verdict is compared exactly.
quint32 verdictColour(const std::optional<QString>& verdict);
