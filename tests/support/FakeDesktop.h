#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

// Records what screens hand to the desktop: clipboard texts, shared texts with their subjects, opened files
// and opened addresses. The answers can be set per test.
class FakeDesktop final
    : public Clipboard
    , public ShareSheet
    , public FileOpener
    , public UrlOpener
{
public:
    void setText(const QString& text) override { clipboard << text; }
    Outcome shareText(const QString& text, const QString& subject) override
    {
        shared.append({text, subject});
        return shareOutcome;
    }
    bool openFile(const QString& path, const QString& mimeType) override
    {
        openedFiles.append({path, mimeType});
        return opensFiles;
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls << url;
        return isWebAddress(url) && opensUrls;
    }

    QStringList clipboard;
    QList<QPair<QString, QString>> shared;      // text, subject
    QList<QPair<QString, QString>> openedFiles; // path, type
    QList<QUrl> openedUrls;
    Outcome shareOutcome = Outcome::Shared;
    bool opensFiles = true;
    bool opensUrls = true;
};
