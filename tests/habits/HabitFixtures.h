#pragma once

#include "engine/habits/HabitData.h"
#include "utils/Json.h"

#include <QFile>
#include <QString>
#include <functional>

namespace habitfixtures {

// The installed habits document, as the application reads it.
inline QString installedText()
{
    QFile f(QStringLiteral(":/assets/data/habits.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

inline Json installedDoc()
{
    auto doc = json::parse(installedText());
    return doc ? *doc : Json();
}

// The installed document with one change, decoded the way the application decodes it.
inline Result<HabitData> dataWith(const std::function<void(Json&)>& change)
{
    Json doc = installedDoc();
    change(doc);
    return HabitData::parse(json::dump(doc));
}

inline HabitData installed()
{
    return *HabitData::parse(installedText());
}

} // namespace habitfixtures
