#pragma once

#include "utils/Json.h"

#include <QString>

// Checks a whole Ayurveda document against the shape its readers rely on: every required member present
// with its type, every dosha name one of the three, the levels falling to 0 and at least three of them once
// there are signs, every season and step index inside its list. Answers the first break as
// "<name>: <path> <what is wrong>", or an empty text when the document fits.
QString checkAyurvedaShape(const Json& doc, const QString& name);
