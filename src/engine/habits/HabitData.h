#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ContentFiles;

// The habits knowledge document, read-only. Copies share one decoded document; every list accessor builds
// a fresh list, so no caller can change it.
class HabitData final
{
public:
    // Decodes and checks the whole document: every key present with its type, so the screens never meet a
    // half-usable document. The error names the first key that is wrong.
    static Result<HabitData> parse(const QString& text);

    // The document through the content files ("habits.json", installed asset "assets/data/habits.json"),
    // decoded once and kept for the rest of the process. A failure is not kept: a later call tries again.
    static QCoro::Task<Result<HabitData>> load(ContentFiles& content);
    // The content lookup's text decoded; a downloaded copy that does not pass gives way to the installed
    // asset, as an unreadable downloaded file does.
    static Result<HabitData> fromContent(const QString& text);

    QStringList times() const;            // sections of the Today tab; a new habit takes the last
    QStringList areas() const;            // library filter and editor choices; a new habit takes the first
    std::vector<Json> templates() const;  // "name", "area", "kind", "time", "tiny", "cue", "tip", optional "note"
    std::vector<Json> milestones() const; // {"day", "text"} in listed order
    std::vector<Json> lawsBuild() const;  // {"law", "how"}
    std::vector<Json> lawsBreak() const;
    QStringList loop() const;
    QStringList slipSteps() const;
    QStringList urgeSteps() const;
    QString neverMissTwice() const;
    QString scorecardHelp() const;
    QString disclaimer() const;
    int challengeDays() const;
    int urgeMinutes() const;

private:
    explicit HabitData(std::shared_ptr<const Json> doc)
        : m_d(std::move(doc))
    {}
    QStringList texts(const char* key) const;
    std::vector<Json> maps(const char* key) const;

    std::shared_ptr<const Json> m_d;
};
