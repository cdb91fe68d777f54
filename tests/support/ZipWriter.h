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
    quint32 mode = 0;       // the Unix mode recorded for it; 0: a file's or a folder's own
    QByteArray localName{}; // the name in the entry's own header, when it is to differ from the directory's
};

QByteArray makeZip(const QList<ZipEntry>& entries);
