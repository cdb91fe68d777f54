#pragma once

#include <QString>
#include <QUrl>

// The system clipboard: plain text only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

// The system share facility for a text with a subject. A desktop without one copies the text to the
// clipboard instead, and says so in its answer, so the screen can tell the user where the text went.
class ShareSheet
{
public:
    enum class Outcome { Shared, Copied, Failed };

    virtual ~ShareSheet() = default;
    virtual Outcome shareText(const QString& text, const QString& subject) = 0;
};

// Opens a local file with the desktop's default application for its type; false when nothing opened it.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual bool openFile(const QString& path, const QString& mimeType) = 0;
};

// Opens a web address in the external browser; false when it is not an http or https address or no browser
// was started.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;

    static bool isWebAddress(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && !url.host().isEmpty() &&
               (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    }
};
