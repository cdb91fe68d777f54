#pragma once

#include "engine/yoga/PracticeSteps.h"
#include "engine/yoga/YogaData.h"

#include <QFile>
#include <gtest/gtest.h>

// The installed document, as text and as JSON, for tests that check it or change one member of it.
inline QString installedYogaText()
{
    QFile f(QStringLiteral(":/assets/data/yoga.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

inline Json installedYogaJson()
{
    auto parsed = json::parse(installedYogaText());
    return parsed ? parsed.value() : Json();
}

inline YogaData::Ptr yogaFrom(const Json& doc)
{
    auto r = YogaData::parse(json::dump(doc));
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return r.ok() ? r.value() : nullptr;
}

inline YogaData::Ptr installedYoga()
{
    return yogaFrom(installedYogaJson());
}
