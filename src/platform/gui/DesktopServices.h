#pragma once

#include "platform/Desktop.h"

// The desktop's clipboard, share facility (the clipboard: a desktop has no share sheet), file opener and
// browser, through Qt's own services.
class DesktopServices final
    : public Clipboard
    , public ShareSheet
    , public FileOpener
    , public UrlOpener
{
public:
    void setText(const QString& text) override;
    Outcome shareText(const QString& text, const QString& subject) override;
    bool openFile(const QString& path, const QString& mimeType) override;
    bool openUrl(const QUrl& url) override;
};
