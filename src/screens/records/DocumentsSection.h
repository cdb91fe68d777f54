#pragma once

#include "screens/records/RecordsKit.h"
#include "utils/Json.h"

#include <optional>

// "Medical documents": the subject's documents, opened with the desktop's application for their type or
// deleted, and the upload of a PDF or photo picked from the computer.
class DocumentsSection final : public recordsui::RecordsSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentsSection)

public:
    DocumentsSection(const Json& summary, RecordsPage& page, QWidget* parent = nullptr);
};

// Picks a file, asks for its title, type, date and notes, and uploads it; the answer is shown.
void uploadDocument(RecordsPage& page, const Json& summary);
// Downloads one document into the page's document folder and opens it; what went wrong is shown.
void openDocument(RecordsPage& page, qint64 id, const std::optional<QString>& origName);
