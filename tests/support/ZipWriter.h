#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A ZIP archive of stored (uncompressed) entries, enough to stand for an update archive in tests and on the
// fake site. A name ending in "/" is a folder; `executable` marks a file as runnable when unpacked on Unix.
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    bool executable = false;
};

QByteArray makeZip(const QList<ZipEntry>& entries);
