#pragma once

#include "utils/Json.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// The small rules every section of the records page reads the summary with. The summary is the server's:
// any member may be missing, null or of another type, and none of these fails on that.
namespace records {

// A summary number as the server sent it: a whole number without a fraction (72.0 gives "72"), any other
// number in its shortest decimal form, unrounded (72.5); a text or a flag as its text; nothing (missing,
// null, a list or an object) as the empty text.
QString shownNumber(const Json* value);
QString shownNumber(const Json& obj, const char* key);

// A server text of a member: a text as it is, a number or a flag in its text form, anything else empty.
QString serverText(const Json& obj, const char* key);
// For one-line titles: every control character (line breaks too) becomes a blank.
QString oneLine(const QString& text);
// For texts that may run over lines: control characters other than the line break become a blank.
QString plainLines(const QString& text);

// The objects of a list member, in order, at most `limit` of them (all when negative). A missing list
// counts as empty; an element that is no object is skipped.
QList<const Json*> entries(const Json& obj, const char* key, int limit = -1);

// The "id" of an entry when it is a whole number: ids go into request paths, so nothing else is used.
std::optional<qint64> entryId(const Json& entry);

// The colour of an insight's level: "alert" red, "warn" amber, "good" green, anything else teal.
quint32 levelColor(const QString& level);
// The colour of a dose adherence percentage: 90 or more green, 70 or more amber, below red.
quint32 adherenceColor(double pct);
// The colour of a symptom's severity: 3 red, 2 amber, any other value (or none) green.
quint32 severityColor(const Json* severity);

// The appointment time as the form posts it: trimmed, with its first blank replaced by "T".
QString apptAtForPost(const QString& typed);

} // namespace records
