#pragma once

#include "support/FakeSite.h"
#include "utils/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cmath>
#include <optional>

// What the fake site's area routes share: their fixture files and the shape of their answers.
namespace fakeanswers {

// A fixture file's JSON; an empty object when it is missing or cannot be read.
inline Json readJsonFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    Result<Json> parsed = json::parse(f.readAll());
    return parsed.ok() ? std::move(parsed).value() : Json::object();
}

// A figure as the site rounds it: two decimals.
inline double round2(double v)
{
    return std::round(v * 100) / 100;
}

inline FakeResponse answer(const Json& body, int status = 200)
{
    return FakeResponse::json(json::dumpBytes(body), status);
}

// An API error as the site words it: {"detail": text}.
inline FakeResponse detail(const char* text, int status)
{
    Json body = Json::object();
    body["detail"] = text;
    return answer(body, status);
}

// The summary of a subject ("self" for none) that the fixtures show a user, from the user's summary file
// named in accounts.json; none when the user has no such file or may not see that subject.
inline std::optional<Json> subjectSummary(const QString& dataDir, const QString& user, const QString& subject)
{
    QString file;
    const Json accounts = readJsonFile(dataDir + QStringLiteral("/accounts.json"));
    for (const Json& account : json::array(accounts, "accounts")) {
        if (json::str(account, "username") == user)
            file = json::str(account, "summary");
    }
    if (file.isEmpty() || QFileInfo(file).fileName() != file)
        return std::nullopt;
    const Json doc = readJsonFile(dataDir + u'/' + file);
    const QString key = subject.isEmpty() ? QStringLiteral("self") : subject;
    for (const Json& s : json::array(doc, "subjects")) {
        if (json::str(s, "key") == key)
            return json::object(json::object(doc, "summaries"), key.toUtf8().constData());
    }
    return std::nullopt;
}

} // namespace fakeanswers
