#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What the install script is told: where the archive and the unpack folder are, which installation to
// replace, which process to wait for, whether to start the application again afterwards, and the archive's
// SHA-256 as the check found it, which the script compares again right before it unpacks.
struct VexoScriptInputs
{
    QString installDir;
    QString exePath;
    qint64 pid = 0;
    bool restart = false;
    QString workDir;
    QString zipPath;
    QString sha256; // 64 lower-case hex digits
};

// A PowerShell single-quoted literal. PowerShell takes the typographic single quotes as quotes too, so each of
// the five is doubled, not only the ASCII one.
QString vexoPsQuote(const QString& value);

// The Windows install script's text, lines ended by CR LF; none when a path holds CR, LF or NUL, which no
// quoting keeps on one line, or when the digest is not one. A failed install removes what it unpacked.
std::optional<QString> vexoApplyScript(const VexoScriptInputs& in);

// The same steps as a POSIX shell script, for desktops without PowerShell; none for the same inputs.
std::optional<QString> vexoApplyShellScript(const VexoScriptInputs& in);

// How the install step is written and started on one platform.
class VexoInstallStep
{
public:
    virtual ~VexoInstallStep() = default;
    // The script's file name in the update folder.
    virtual QString scriptName() const = 0;
    // The script's bytes, as the interpreter reads them; empty when the inputs cannot be written safely.
    virtual QByteArray scriptBytes(const VexoScriptInputs& in) const = 0;
    // The program to start detached and its arguments, for the script at `scriptPath`.
    virtual QString program() const = 0;
    virtual QStringList arguments(const QString& scriptPath) const = 0;
};

// "health_apply.ps1" in UTF-8 with a byte-order mark, run by powershell.exe.
class VexoWindowsInstallStep final : public VexoInstallStep
{
public:
    QString scriptName() const override;
    QByteArray scriptBytes(const VexoScriptInputs& in) const override;
    QString program() const override;
    QStringList arguments(const QString& scriptPath) const override;
};

// "health_apply.sh", run by /bin/sh.
class VexoPosixInstallStep final : public VexoInstallStep
{
public:
    QString scriptName() const override;
    QByteArray scriptBytes(const VexoScriptInputs& in) const override;
    QString program() const override;
    QStringList arguments(const QString& scriptPath) const override;
};

// The form for the platform this was built for.
const VexoInstallStep& vexoPlatformInstallStep();
