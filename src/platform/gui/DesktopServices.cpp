/*
 * Hands text, files and addresses to the desktop through Qt's static services, keeping no state
 * between calls.
 */
#include "platform/gui/DesktopServices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

void DesktopServices::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

ShareSheet::Outcome DesktopServices::shareText(const QString& text, const QString& subject)
{
    Q_UNUSED(subject)
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return Outcome::Failed;
    // Replaces whatever the clipboard held; the subject is dropped.
    clipboard->setText(text);
    return Outcome::Copied;
}

bool DesktopServices::openFile(const QString& path, const QString& mimeType)
{
    Q_UNUSED(mimeType) // the desktop chooses the application by the file's own type
    const QFileInfo info(path);
    // A folder or missing path ends here; a link counts by its target.
    if (!info.isFile())
        return false;
    // A relative path is resolved against the working directory first.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool DesktopServices::openUrl(const QUrl& url)
{
    // An address failing the test never reaches the system's handlers.
    return isWebAddress(url) && QDesktopServices::openUrl(url);
}
