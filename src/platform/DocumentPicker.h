#pragma once

#include "api/Api.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// Lets the user choose one document (a PDF or a photo) for upload with the platform's file-open dialog, titled
// as the caller says (in the user's language). The answer is the first file chosen, or none when the user chose
// nothing; a dialog that cannot be shown is an error of the task.
class DocumentPicker
{
public:
    virtual ~DocumentPicker() = default;
    virtual QCoro::Task<std::optional<UploadFile>> pickDocument(QString title) = 0;

    // The one filter: these extensions, in this order.
    static QStringList extensions();
    // "Files (*.pdf,*.jpg,*.jpeg,*.png,*.webp)"
    static QString filterName();
    // "*.pdf;*.jpg;*.jpeg;*.png;*.webp"
    static QString filterPattern();
};
