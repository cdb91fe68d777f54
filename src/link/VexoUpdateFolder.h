#pragma once

#include <QString>

// The folder that holds downloaded archives, their logs and the install script. What lies in it is unpacked
// over the installation and run, so it must be the user's alone: another user who could make it, link it
// elsewhere or write into it could swap a checked archive or the script.
struct VexoUpdateFolder
{
    enum class Problem {
        None,
        CannotMake,  // missing and could not be made, or something other than a folder is there
        Linked,      // a link (or a junction) to somewhere else
        OtherOwner,  // made by another user
        OthersWrite, // others may write into it
    };

    QString path;
    Problem problem = Problem::None;

    bool ok() const { return problem == Problem::None; }
    // Why it is refused, in English, for the log; empty when it is not.
    QString reason() const;
    // What the user is told, in the current language; empty when it is not refused.
    QString text() const;
};

// The per-user cache folder's "updates" ("~/.cache/Vexo/Health/updates", "%LOCALAPPDATA%\Vexo\Health\cache\updates").
QString vexoDefaultUpdateFolder();

// Makes the folder when it is missing, for its owner only from the start (0700), and checks what is there: a real
// folder, no link, of this user, that nobody else may write to. Nothing is changed on a folder that is refused.
VexoUpdateFolder vexoOpenUpdateFolder(const QString& path);
