#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// A file or folder of the checkout, named at build time relative to the program's own folder: no compile line then
// holds the checkout's path, so another clone's build is answered from the compiler cache.
inline QString besideProgram(const char* relative)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relative)));
}
