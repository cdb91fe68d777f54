#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the family board shows, read from the "family" answer: every text final, every colour decided.
namespace records {

struct FamilyPersonView
{
    QString letter;    // the avatar's letter
    quint32 color = 0; // the avatar's fill: the person's state
    QString title;     // "You" or the name, then " · " and the title
    QStringList lines; // the lines under the title, in order
};

struct FamilyView
{
    QString alertLine; // empty: no alert across the family
    QList<FamilyPersonView> people;
};

// The first whole character of a name (a code point, never half of a surrogate pair), upper-cased where the
// script has case; "?" for an empty name.
QString avatarLetter(const QString& name);

// Fails when the answer is not an object or holds "alerts", "people", a person or a person's "name" in the
// wrong type; the page then shows its error instead of a half-drawn board.
Result<FamilyView> familyView(const Json& answer);

} // namespace records
