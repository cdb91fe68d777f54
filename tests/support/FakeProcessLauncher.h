#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <functional>

// Stands for the own process: the executable path and id are set by the test, started programs are recorded
// (and really started when `reallyStart` is set), and ending the process is recorded and handed to `onExit`.
class FakeProcessLauncher final : public ProcessLauncher
{
public:
    QString executablePath() const override { return exe; }
    qint64 processId() const override { return pid; }
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started.append({program, arguments});
        if (!reallyStart)
            return startAnswer;
        return QProcess::startDetached(program, arguments);
    }
    void exitProcess(int code) override
    {
        exitCodes << code;
        if (onExit)
            onExit(code);
    }

    QString exe = QStringLiteral("/opt/health/health");
    qint64 pid = 4242;
    bool reallyStart = false;
    bool startAnswer = true;
    std::function<void(int)> onExit;
    QList<QPair<QString, QStringList>> started;
    QList<int> exitCodes;
};
