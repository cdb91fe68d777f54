/*
 * Lists the documents of a records summary and runs the steps for adding, opening and deleting
 * them. An upload goes from the file picker through a session check to a form, then to the store,
 * and ends in a toast. The section's header button and uploadDocument share that path, just as a
 * row click, the row menu and other callers share openDocument. Pickers, forms and replies are
 * tied to the page's anchor rather than to the section, so they don't depend on the section
 * staying alive. Long lists are built in parts after the first frame.
 */
#include "screens/records/DocumentsSection.h"

#include "context/AppContext.h"
#include "engine/records/RecordDocuments.h"
#include "engine/records/RecordsViews.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "platform/DocumentPicker.h"
#include "screens/records/RecordsPage.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <memory>

using namespace recordsui;

namespace {

// The rows built with the section (a row stands about 50 high: a window's worth), and how many each later part adds.
constexpr qsizetype kFirstRows = 16;
constexpr qsizetype kRowsPerPart = 10;

// Second half of an upload, run once a file is in hand. The file is copied into the form's
// callback because the caller's reference doesn't last until the form is answered.
void askAndUpload(RecordsPage* page, const records::Options& kinds, const UploadFile& file)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("title"), t("Title"), false, true, false, std::nullopt},
        {QStringLiteral("kind"), t("Type"), false, true, false, kinds},
        {QStringLiteral("report_date"), t("Date (YYYY-MM-DD)"), false, false, false, std::nullopt},
        {QStringLiteral("notes"), t("Notes"), false, false, false, std::nullopt},
    };
    Fields initial;
    // Both values are only starting points: the title comes from the file name and the date is
    // today, and the form lets them be changed.
    initial.set(QStringLiteral("title"), records::titleFromFileName(file.name));
    initial.set(QStringLiteral("report_date"), isoToday());
    formDialog(
        page->anchor(), t("Add a document"), fields,
        [page, file](std::optional<Fields> answer) {
            if (!answer)
                return;
            RecordsStore& store = *page->context().records;
            // The form has no subject field, so the store's current subject is put in first and
            // the answers are merged onto it. It is read when the form is submitted, not when the
            // file was picked.
            Fields withSubject;
            withSubject.set(QStringLiteral("subject"), store.subject());
            withSubject.merge(*answer);
            QCoro::connect(store.runAnswer(store.svc().addDocument(withSubject, file)), page->anchor(),
                           [page](const RecordsStore::Answer& said) {
                               if (said.failed)
                                   page->toastError(t(said.text));
                               else
                                   page->toast(t(said.text));
                           });
        },
        initial);
}

// First half of an upload. Without a document picker in the context it returns quietly, so the
// button then does nothing.
void pickAndUpload(RecordsPage* p, const records::Options& kinds)
{
    AppContext& ctx = p->context();
    if (!ctx.documents)
        return;
    // Taken before the picker opens, to be compared when it returns. If the epoch was 3 at the
    // start and is 4 afterwards, the file is dropped even though someone is signed in. The 0 used
    // without a session lets nothing through by itself, as the callback also requires a signed-in
    // session.
    const quint64 epoch = ctx.session ? ctx.session->epoch() : 0;
    QCoro::connect(ctx.documents->pickDocument(t("Select File")), p->anchor(),
                   [p, epoch, kinds](const std::optional<UploadFile>& file) {
                       // Nothing picked, or the records are no longer shown (signed out meanwhile): stop.
                       const Session* session = p->context().session;
                       if (!file || !session || !session->signedIn() || session->epoch() != epoch)
                           return;
                       askAndUpload(p, kinds, *file);
                   });
}

} // namespace

void uploadDocument(RecordsPage& page, const Json& summary)
{
    pickAndUpload(&page, records::documentsView(summary).kinds);
}

// Opening runs as a task and its result is a message, where empty text means success. Without a
// file service in the context the call does nothing.
void openDocument(RecordsPage& page, qint64 id, const std::optional<QString>& origName)
{
    AppContext& ctx = page.context();
    if (!ctx.files)
        return;
    RecordsPage* p = &page;
    QCoro::connect(records::openRecordDocument(ctx.records->svc(), *ctx.files, page.documentFolder(), id, origName),
                   page.anchor(), [p](const QString& text) {
                       // Only a document that could not be opened has something to say.
                       if (!text.isEmpty())
                           p->toastError(t(text));
                   });
}

DocumentsSection::DocumentsSection(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Medical documents"), QStringLiteral("folder_shared"),
                     headerButton(QStringLiteral("upload_file"), t("Add a document")), parent)
{
    const records::DocumentsView v = records::documentsView(summary);
    if (v.rows.isEmpty())
        add(hint(t("No documents yet — add lab reports, prescriptions and scans (PDF or photo, kept encrypted)."),
                 body()));
    RecordsPage* p = &m_page;
    // Captures only the section and page pointers, no locals of the constructor, because copies of
    // it run in the later parts after the constructor has returned.
    const auto addRow = [this, p](const records::DocumentRowView& d) -> QWidget* {
        QToolButton* menu = nullptr;
        // Opening and deleting both need the id. A row without one gets a null menu here and is
        // not made clickable below.
        if (d.id) {
            const qint64 id = *d.id;
            const std::optional<QString> name = d.origName;
            menu = menuButton({{QStringLiteral("open"), t("Open")}, {QStringLiteral("delete"), t("Delete")}},
                              [p, id, name](const QString& value) {
                                  // Whatever is not "open" takes the delete branch, so a further
                                  // menu entry needs its own test before the else.
                                  if (value == QLatin1String("open"))
                                      openDocument(*p, id, name);
                                  else
                                      p->act(QStringLiteral("/lms/health/record/") + QString::number(id) +
                                                 QStringLiteral("/delete"),
                                             {});
                              });
        }
        QWidget* mark =
            iconLabel(d.image ? QStringLiteral("image") : QStringLiteral("description"), argb(hud::Accent), 22);
        mark->setObjectName(d.image ? QStringLiteral("picture") : QStringLiteral("file"));
        auto* row = new RecordRow(mark, d.title, d.sub, menu, body());
        row->setObjectName(QStringLiteral("document"));
        if (d.id) {
            row->setClickable(true);
            const qint64 id = *d.id;
            const std::optional<QString> name = d.origName;
            connect(row, &RecordRow::clicked, this, [p, id, name] { openDocument(*p, id, name); });
        }
        add(row);
        return row;
    };
    // Hundreds of documents: the section is made with the rows a window shows, and the rest follow it in parts
    // of a few rows, in order, so no turn builds and styles them all.
    const qsizetype first = std::min(v.rows.size(), kFirstRows);
    for (qsizetype i = 0; i < first; ++i)
        addRow(v.rows[i]);
    if (first < v.rows.size()) {
        // The view v ends with the constructor, so the remaining rows are copied once and shared
        // by the parts. With 40 documents, 16 rows are built at once and 24 are left, starting at
        // 0, 10 and 20 for parts of 10, 10 and 4.
        const auto rest = std::make_shared<const QList<records::DocumentRowView>>(v.rows.mid(first));
        for (qsizetype from = 0; from < rest->size(); from += kRowsPerPart)
            m_page.afterFirstFrame(this, [this, rest, from, addRow] {
                QLayout* column = body()->layout();
                QList<QWidget*> made;
                // The bound is cut to the list size for the last part: from 20 with 24 rows left,
                // it stops at 24 instead of 30.
                for (qsizetype i = from; i < std::min(rest->size(), from + kRowsPerPart); ++i)
                    made << addRow(rest->at(i));
                // Shown with the column held: a widget shown lays its parent's layout out at once.
                column->setEnabled(false);
                // Rows created under a parent that is already visible start hidden, unlike the
                // first ones, which appear together with the section.
                for (QWidget* w : std::as_const(made))
                    w->show();
                // A disabled layout arranges nothing, so without this the new rows would never get
                // their places and the column would stop following size changes.
                column->setEnabled(true);
            });
    }
    // The kinds are copied into the handler because v does not outlive the constructor.
    connect(headerAction(), &QToolButton::clicked, this, [p, kinds = v.kinds] { pickAndUpload(p, kinds); });
}
