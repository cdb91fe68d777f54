#pragma once

#include "engine/clients/Client.h"
#include "utils/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class YogaData;

// What a client's plan carries when it leaves the device, in this member order: "lang", "coach", "date",
// "next", "client" (name, age, goal, notes and the translated cautions), "yoga" (the plan name and the known
// poses), "breath" (the known practices), "habits" as stored and "sessions" (the six newest, kinds
// translated). Names and cautions of the content are translated into the current language; poses and
// practices the document lacks are left out. No identifier, telephone or creation day is carried.
Json planPayload(const Client& client, const YogaData& yoga, const QString& coach,
                 const QDateTime& now = QDateTime::currentDateTimeUtc());

// The plan as plain text for sharing: the client's name, goal and cautions, the yoga, breathing and habit
// blocks that have something in them, and the next session's day; no sessions, notes or age.
QString planText(const Client& client, const YogaData& yoga);

// "plan-<name>-<day>.pdf": every run of characters other than ASCII letters and digits in the name becomes
// one "-" ("client" for an empty name). The name part is cut to keep the file name within what every file
// system accepts.
QString planFileName(const QString& name, const QString& day);

inline constexpr int planFileNameMaxNameChars = 100;

// The health cautions the profile offers: the document's gate conditions in its order, then seven of the
// client book's own ("Back or disc problem" ... "Other (see notes)"), all in English.
QStringList cautionChoices(const YogaData& yoga);
// The client's cautions that are gate conditions of the document, in the client's order; the client has a gate
// caution when this is not empty.
QStringList gateCautions(const Client& client, const YogaData& yoga);
// A breathing practice behind a safety gate: its "gate" member holds a value.
bool isGated(const Json& practice);
// The routine that plays the client's yoga plan: key "client", the plan name (the client's name when it has
// none) and the plan's items.
Json planRoutine(const Client& client);
