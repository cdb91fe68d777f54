#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

class FileOpener;

// Where and how a plan PDF is fetched and kept.
struct PlanPdfSettings
{
    QString baseUrl; // the web site's base address, no trailing slash
    QString folder;  // where the file is saved; empty: the downloads folder, else the documents folder
    std::chrono::milliseconds timeout{60'000}; // the whole answer, first byte to last
    qint64 maxBytes = 50 * 1024 * 1024;
};

struct PlanPdfResult
{
    enum class Outcome {
        Opened,      // saved and opened with the desktop's application for PDFs
        Saved,       // saved; nothing opened it
        Refused,     // the site answered, but not with a PDF (another status, another type, too large)
        Unreachable, // no whole answer: no connection, a broken one, or not in time
        NotSaved,    // the PDF came but could not be written
    };
    Outcome outcome = Outcome::Unreachable;
    QString path; // of the file, once it is known
};

// The folder a PDF is saved in when the settings name none: downloads, else documents; empty when the
// platform gives neither.
QString planPdfFolder();

// Posts the plan payload as JSON to "/api/v1/health/coach/pdf" on a client of its own (no session cookie,
// none of the server client's headers), and writes a 200 answer whose content type names "pdf" (in any case)
// to folder/fileName as it arrives. The file is replaced only once the whole PDF is written: a failed or cut
// answer leaves any earlier file of that name as it was. The saved file is then opened as "application/pdf".
QCoro::Task<PlanPdfResult> exportPlanPdf(Json payload, QString fileName, PlanPdfSettings settings, FileOpener* opener);
