#pragma once

#include "platform/Preferences.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Ayurveda;

// The constitution quiz keeps its answers itself, outside AyurStore: one JSON object of question id ->
// dosha under "ayurveda.answers", written whole after every answer.
namespace prakritiAnswers {

inline const QString key = QStringLiteral("ayurveda.answers");

struct Saved
{
    QMap<QString, QString> answers; // every entry whose value is a text
    // The stored value when it could not be kept as it was (no JSON object, or a value that is no text):
    // the next save copies it aside before overwriting it.
    std::optional<PrefValue> unreadable;
};

Saved read(const Preferences& prefs);

// Writes the answers; `keepAside`, when given, is copied to "ayurveda.answers.unreadable" (or a numbered
// key after it, when that one holds something else) in the same transaction. False when nothing was saved.
QCoro::Task<bool> save(Preferences& prefs, QMap<QString, QString> answers, std::optional<PrefValue> keepAside = {});

// The primary doshas of the saved answers, or none while fewer than half of the document's questions
// (rounded down) have a saved answer that counts.
std::optional<QStringList> savedPrimary(const Ayurveda& ay, const Preferences& prefs);

} // namespace prakritiAnswers
