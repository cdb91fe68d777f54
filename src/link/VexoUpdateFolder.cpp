#include "link/VexoUpdateFolder.h"

#include "link/VexoTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString VexoUpdateFolder::reason() const
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::CannotMake:
        return path + QStringLiteral(" cannot be made, or is no folder");
    case Problem::Linked:
        return path + QStringLiteral(" is a link");
    case Problem::OtherOwner:
        return path + QStringLiteral(" belongs to another user");
    case Problem::OthersWrite:
        return path + QStringLiteral(" can be written by other users");
    }
    return {};
}

QString VexoUpdateFolder::text() const
{
    QString phrase;
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::CannotMake:
        phrase = rt("The update folder {path} could not be made, so nothing was installed.");
        break;
    case Problem::Linked:
        phrase = rt("The update folder {path} is a link to another place, so nothing was installed.");
        break;
    case Problem::OtherOwner:
        phrase = rt("The update folder {path} belongs to another user, so nothing was installed.");
        break;
    case Problem::OthersWrite:
        phrase = rt("Other users can change the update folder {path}, so nothing was installed.");
        break;
    }
    return phrase.replace(QStringLiteral("{path}"), QDir::toNativeSeparators(path));
}

QString vexoDefaultUpdateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

VexoUpdateFolder vexoOpenUpdateFolder(const QString& path)
{
    VexoUpdateFolder out;
    out.path = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(out.path);
    if (!QDir().mkpath(info.absolutePath())) {
        out.problem = VexoUpdateFolder::Problem::CannotMake;
        return out;
    }
#ifdef Q_OS_WIN
    // The per-user folder is the user's alone by its inherited rights; what is checked here is that the name
    // leads to a folder of its own and not, through a link or a junction, to somewhere else.
    if (!info.exists() && !info.isSymbolicLink() && !info.isJunction()) {
        if (!QDir().mkdir(out.path) && !QFileInfo(out.path).isDir()) {
            out.problem = VexoUpdateFolder::Problem::CannotMake;
            return out;
        }
    }
    const QFileInfo made(out.path);
    if (made.isSymbolicLink() || made.isJunction() || made.isShortcut())
        out.problem = VexoUpdateFolder::Problem::Linked;
    else if (!made.isDir())
        out.problem = VexoUpdateFolder::Problem::CannotMake;
#else
    const QByteArray native = QFile::encodeName(out.path);
    // Made owner-only from the start: a folder narrowed afterwards was open to others in between.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        out.problem = VexoUpdateFolder::Problem::CannotMake;
        return out;
    }
    // lstat, not stat: a link is judged as itself, not as what it leads to.
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0)
        out.problem = VexoUpdateFolder::Problem::CannotMake;
    else if (S_ISLNK(st.st_mode))
        out.problem = VexoUpdateFolder::Problem::Linked;
    else if (!S_ISDIR(st.st_mode))
        out.problem = VexoUpdateFolder::Problem::CannotMake;
    else if (st.st_uid != ::geteuid())
        out.problem = VexoUpdateFolder::Problem::OtherOwner;
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        out.problem = VexoUpdateFolder::Problem::OthersWrite;
#endif
    return out;
}
