/*
 * Reports on and ends the running process through QCoreApplication, and starts detached programs
 * through QProcess.
 */
#include "platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QProcess>

QString SystemProcessLauncher::executablePath() const
{
    return QCoreApplication::applicationFilePath();
}

qint64 SystemProcessLauncher::processId() const
{
    return QCoreApplication::applicationPid();
}

bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Without these redirections the child would share this process's standard streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

void SystemProcessLauncher::exitProcess(int code)
{
    // Does nothing when no event loop is running.
    QCoreApplication::exit(code);
}
