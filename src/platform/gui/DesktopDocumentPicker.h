#pragma once

#include "platform/DocumentPicker.h"

#include <QObject>

class QFileDialog;
class QWidget;

// The document picker of the desktop: a file-open dialog, modal over the active window, that never blocks
// the event loop (the task completes when the dialog closes).
class DesktopDocumentPicker final
    : public QObject
    , public DocumentPicker
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDocumentPicker)

public:
    // nativeDialog false gives Qt's own dialog (tests drive it offscreen).
    explicit DesktopDocumentPicker(bool nativeDialog = true, QObject* parent = nullptr);

    QCoro::Task<std::optional<UploadFile>> pickDocument(QString title) override;

    // The filter in Qt's syntax: the shown name, then the patterns separated by blanks, each in lower and in
    // upper case (file names are case-sensitive on Linux).
    static QString qtFilter();
    static QStringList qtPatterns();

Q_SIGNALS:
    // Emitted with each dialog as it opens (tests answer it).
    void dialogOpened(QFileDialog* dialog);

private:
    bool m_native;
};
