#pragma once

#include <QString>
#include <QStringList>

// The own process: its executable and id, starting a program that outlives it, and ending it.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    virtual QString executablePath() const = 0;
    virtual qint64 processId() const = 0;
    // Starts `program` detached (its output is not read); false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Ends the process's event loop with `code`; the caller returns to it.
    virtual void exitProcess(int code) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher
{
public:
    QString executablePath() const override;
    qint64 processId() const override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    void exitProcess(int code) override;
};
