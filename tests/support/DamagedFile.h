#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A database file whose first page stays sound, so it opens, while every page after it is damaged: SQLite
// finds that only when it reads further in. Returns the bytes left in the file, or empty when it could not be
// rewritten.
inline QByteArray damagePastFirstPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = f.readAll();
    for (qsizetype i = 4096 + 100; i < bytes.size(); i += 37)
        bytes[i] = char(0xA5);
    if (!f.seek(0) || f.write(bytes) != bytes.size())
        return {};
    return bytes;
}
