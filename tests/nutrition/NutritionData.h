#pragma once

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// A file of the nutrition test data, as text.
inline QString fixture(const char* name)
{
    QFile f(QStringLiteral(HEALTH_TEST_DATA "/nutrition/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// A file of the application's resources (or any path), as text.
inline QString resource(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}
