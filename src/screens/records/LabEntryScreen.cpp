#include "screens/records/LabEntryScreen.h"

#include "context/AppContext.h"
#include "engine/records/LabEntry.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "platform/DocumentPicker.h"
#include "store/RecordsStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/ElidedButton.h"
#include "widgets/FlowLayout.h"
#include "widgets/FormDialog.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/Pickers.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace records;

namespace {

const QString kSavePath = QStringLiteral("/lms/health/labs/save");
constexpr int kShortPage = 640; // below this height the save stands in the app bar
const QString kUnreadable = QStringLiteral("The server's answer could not be read.");

struct ReadOutcome
{
    std::optional<Json> answer;
    QString error;
};

// The read as the page needs it: every failure becomes the text to show. A refused read (401 too) only says so:
// the entry keeps what was typed, and the session is left to the save.
QCoro::Task<ReadOutcome> readThrough(HealthService& svc, std::optional<UploadFile> file, QString pasted)
{
    try {
        Json answer = co_await svc.readLabValues(std::move(file), std::move(pasted));
        co_return ReadOutcome{std::move(answer), {}};
    } catch (const ApiException& e) {
        co_return ReadOutcome{std::nullopt, e.message()};
    } catch (const BadAnswer&) {
        co_return ReadOutcome{std::nullopt, kUnreadable};
    } catch (const UnreadableFile& e) {
        co_return ReadOutcome{std::nullopt,
                              e.tooLarge() ? RecordsStore::tooLargeFileText() : RecordsStore::unreadableFileText()};
    } catch (...) {
        co_return ReadOutcome{std::nullopt, RecordsStore::networkText()};
    }
}

QCoro::Task<std::optional<UploadFile>> pickQuietly(DocumentPicker& picker)
{
    try {
        co_return co_await picker.pickDocument(t("Select File"));
    } catch (...) {
        co_return std::nullopt; // a dialog that cannot be shown ends the read without a message
    }
}

struct SaveOutcome
{
    bool ok = false;
    QString message;
};

QCoro::Task<ActResult> noting(QCoro::Task<ActResult> task, std::shared_ptr<bool> done)
{
    ActResult result = co_await std::move(task);
    *done = result.ok;
    co_return result;
}

// The save as RecordsStore::act posts it ("subject" first, no summary re-read), telling besides whether the
// site took it: only then may the entry close and drop what was typed.
QCoro::Task<SaveOutcome> saveThrough(RecordsStore& records, Fields fields)
{
    Fields withSubject;
    withSubject.set(QStringLiteral("subject"), records.subject());
    withSubject.merge(fields);
    auto done = std::make_shared<bool>(false);
    QString message = co_await records.run(noting(records.svc().act(kSavePath, std::move(withSubject)), done), false);
    co_return SaveOutcome{*done, std::move(message)};
}

qint64 sizeOf(const UploadFile& file)
{
    if (file.bytes)
        return file.bytes->size();
    if (file.path)
        return QFileInfo(*file.path).size();
    return 0;
}

// A button whose label is shortened with "…" where a narrow window gives it less room than the label needs.
QPushButton* button(const QString& iconName, HudRole* role, QWidget* parent)
{
    auto* b = new ElidedButton(QString(), parent);
    if (role)
        setHudRole(b, *role);
    b->setIcon(icon(iconName, role ? argb(hud::Accent) : QColor::fromRgba(hudTheme().palette.onAccent), 20));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The texts that follow the language, kept with the page.
struct LabEntryScreen::Texts
{
    struct Field
    {
        LabParam param;
        TextLabel* label;
        TextLabel* help;
    };
    QList<Field> fields;
    QList<QPair<SectionCard*, QString>> cards;
    TextLabel* labNameLabel = nullptr;
};

LabEntryScreen::LabEntryScreen(AppContext& ctx, const QList<LabParam>& params, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
    , m_params(entryParams(params))
    , m_date(ctx.clock ? isoToday(ctx.clock->now()) : isoToday())
{
    setObjectName(QStringLiteral("labEntry"));
    Q_ASSERT(ctx.records);
    const HudTheme& theme = hudTheme();
    auto texts = std::make_unique<Texts>();

    QList<QWidget*> items;
    auto* reads = new QWidget;
    auto* readRow = new FlowLayout(reads, 12, 8);
    readRow->setContentsMargins(0, 0, 0, 0);
    m_readFile = button(QStringLiteral("upload_file"), nullptr, reads);
    m_readFile->setObjectName(QStringLiteral("readFile"));
    HudRole outlined = HudRole::Outlined;
    m_paste = button(QStringLiteral("content_paste"), &outlined, reads);
    m_paste->setObjectName(QStringLiteral("pasteText"));
    readRow->addWidget(m_readFile);
    readRow->addWidget(m_paste);
    items << reads;

    auto* nameRow = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(12);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(4);
    texts->labNameLabel = new TextLabel({}, theme.text.labelMedium);
    texts->labNameLabel->setMaxLines(1);
    nameColumn->addWidget(texts->labNameLabel);
    m_labName = new QLineEdit;
    m_labName->setObjectName(QStringLiteral("labName"));
    nameColumn->addWidget(m_labName);
    nameLayout->addLayout(nameColumn, 1);
    m_dateButton = button(QStringLiteral("calendar_today"), &outlined, nameRow);
    m_dateButton->setObjectName(QStringLiteral("reportDate"));
    nameLayout->addWidget(m_dateButton, 0, Qt::AlignBottom);
    items << nameRow;

    for (const auto& [group, members] : labGroups(m_params)) {
        // Equal columns, so every field of the report has one width.
        auto* body = new ResponsiveGrid(200, {}, 16);
        for (const LabParam& p : members) {
            auto* cell = new QWidget(body);
            cell->setObjectName(QStringLiteral("field:") + p.key);
            auto* column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            // The cells of a row are as tall as its tallest: a label of one line stands lower, over its field,
            // so the fields of a row stay on one line when another label takes two.
            column->addStretch(1);
            auto* label = new TextLabel({}, theme.text.labelMedium, cell);
            label->setMaxLines(2);
            column->addWidget(label);
            auto* edit = new QLineEdit(cell);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            column->addWidget(edit);
            auto* help = new TextLabel({}, theme.text.bodySmall, cell);
            help->setColor(QColor::fromRgba(theme.palette.muted));
            help->setMaxLines(1);
            column->addWidget(help);
            // The note has its line from the start: it must not push the fields below while one is typed in.
            auto* note = new TextLabel({}, theme.text.bodySmall, cell);
            note->setColor(QColor::fromRgba(0xFFFF4D6D));
            note->setMaxLines(1);
            column->addWidget(note);
            showReserved(note, false);
            body->addWidget(cell);
            m_fields.insert(p.key, edit);
            m_notes.insert(p.key, note);
            texts->fields << Texts::Field{p, label, help};
            const QString key = p.key;
            connect(edit, &QLineEdit::textChanged, this, [this, key] { markField(key); });
        }
        auto* card = new SectionCard(QString(), body, nullptr, QStringLiteral("science"));
        texts->cards << qMakePair(card, group);
        items << card;
    }
    setBody(new PageList(items, 16));

    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("saveReport"));
    m_save->setIcon(icon(QStringLiteral("save"), QColor::fromRgba(theme.palette.onAccent), 20));
    setHudRole(m_save, HudRole::Fab);
    setFloatingButton(m_save);
    m_barSave = makeIconButton(QStringLiteral("save"), QString(), argb(hud::Accent));
    m_barSave->setObjectName(QStringLiteral("saveReportInBar"));
    m_barSave->hide();
    setActions({m_barSave});

    connect(m_readFile, &QPushButton::clicked, this, &LabEntryScreen::pickFile);
    connect(m_paste, &QPushButton::clicked, this, &LabEntryScreen::askForText);
    connect(m_dateButton, &QPushButton::clicked, this, &LabEntryScreen::pickReportDate);
    connect(m_save, &QPushButton::clicked, this, &LabEntryScreen::save);
    connect(m_barSave, &QToolButton::clicked, this, &LabEntryScreen::save);
    connect(&AppLang::instance(), &AppLang::changed, this, &LabEntryScreen::retranslate);
    m_texts = std::move(texts);
    retranslate();
}

LabEntryScreen::~LabEntryScreen() = default;

void LabEntryScreen::retranslate()
{
    setTitle(t("Add a lab report"));
    m_readFile->setText(t("Read from the report (PDF / photo)"));
    m_readFile->setToolTip(m_readFile->text());
    m_paste->setText(t("Paste report text"));
    m_paste->setToolTip(m_paste->text());
    m_dateButton->setText(fmtDate(m_date, true));
    m_save->setText(t("Save report"));
    m_barSave->setToolTip(t("Save report"));
    m_barSave->setAccessibleName(t("Save report"));
    m_texts->labNameLabel->setText(t("Lab name"));
    m_labName->setAccessibleName(t("Lab name"));
    for (const Texts::Field& f : m_texts->fields) {
        f.label->setText(labFieldLabel(f.param));
        // The caption above a field is painted, so the field carries its name itself.
        if (QLineEdit* edit = m_fields.value(f.param.key))
            edit->setAccessibleName(labFieldLabel(f.param));
        f.help->setText(labFieldHelp(f.param));
    }
    for (const auto& [card, group] : m_texts->cards)
        card->setTitle(t(group));
    for (const LabParam& p : m_params)
        markField(p.key);
}

void LabEntryScreen::setReportDate(const QString& date)
{
    m_date = date;
    m_dateButton->setText(fmtDate(m_date, true));
}

void LabEntryScreen::markField(const QString& key)
{
    QLineEdit* edit = m_fields.value(key);
    TextLabel* note = m_notes.value(key);
    if (!edit || !note)
        return;
    const QString text = edit->text().trimmed();
    const bool wrong = !text.isEmpty() && !isLabValue(text);
    const QString why = t("Not a number — it will not be saved");
    note->setText(why);
    note->setToolTip(why);
    showReserved(note, wrong);
}

void LabEntryScreen::setBusyNow(bool busy)
{
    m_busyNow = busy;
    setBusy(busy);
    // Disabled, the focused button would pass the focus on to the next control; presses are ignored meanwhile,
    // and a reader hears it busy.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_readFile, m_paste, m_save, m_barSave}) {
        b->setEnabled(!busy || b->hasFocus());
        a11y::setBusy(b, busy && b->hasFocus());
    }
}

void LabEntryScreen::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // A short window cannot spare the floating button's strip, nor that and a message above it: the form would
    // show a field or two. There the save stands in the app bar, and the form keeps the height.
    const bool inBar = height() < kShortPage;
    if (m_barSave->isHidden() != !inBar) {
        m_barSave->setVisible(inBar);
        m_save->setVisible(!inBar);
    }
}

void LabEntryScreen::snack(const QString& message, bool failed)
{
    PageHost* host = PageHost::of(this);
    if (!host)
        host = m_ctx.pages;
    if (host && failed)
        host->showError(t(message));
    else if (host)
        host->showMessage(t(message));
    Q_EMIT said(t(message));
}

void LabEntryScreen::pickFile()
{
    if (m_busyNow || !m_ctx.documents)
        return;
    QCoro::connect(pickQuietly(*m_ctx.documents), this, [this](std::optional<UploadFile> file) {
        if (!file || isClosing())
            return;
        readValues(std::move(file), QString());
    });
}

void LabEntryScreen::askForText()
{
    if (m_busyNow)
        return;
    const QList<FieldSpec> fields{{QStringLiteral("text"), t("Report text"), false, true, true, std::nullopt}};
    formDialog(this, t("Paste report text"), fields, [this](std::optional<Fields> answer) {
        if (answer && !isClosing())
            readValues(std::nullopt, answer->value(QStringLiteral("text")));
    });
}

void LabEntryScreen::pickReportDate()
{
    const QDate today = m_ctx.clock ? m_ctx.clock->now().date() : QDate::currentDate();
    const QDate current = QDate::fromString(m_date, Qt::ISODate);
    pickDate(this, current.isValid() ? current : today, QDate(2000, 1, 1), today, [this](std::optional<QDate> day) {
        if (day)
            setReportDate(day->toString(Qt::ISODate).left(10));
    });
}

void LabEntryScreen::readValues(std::optional<UploadFile> file, const QString& pasted)
{
    if (m_busyNow || isClosing())
        return;
    // The service takes no larger file; sending one only to have it refused would take minutes on a slow line.
    if (file && sizeOf(*file) > kMaxLabFileBytes) {
        snack(labFileTooLargeText(), true);
        return;
    }
    setBusyNow(true);
    QCoro::connect(readThrough(m_ctx.records->svc(), std::move(file), pasted), this, [this](ReadOutcome outcome) {
        if (isClosing())
            return;
        setBusyNow(false);
        if (!outcome.answer) {
            snack(outcome.error, true);
        } else {
            const LabReadResult read = labReadResult(*outcome.answer, m_params);
            for (const auto& [key, text] : read.fills)
                if (QLineEdit* edit = m_fields.value(key))
                    edit->setText(text);
            snack(read.message, read.failed);
        }
        Q_EMIT answered();
    });
}

void LabEntryScreen::save()
{
    if (m_busyNow || isClosing())
        return;
    QList<QPair<QString, QString>> texts;
    for (const LabParam& p : m_params)
        texts.append({p.key, m_fields.value(p.key)->text()});
    const std::optional<Fields> fields = labSaveFields(m_date, m_labName->text(), texts);
    if (!fields) {
        snack(QStringLiteral("Enter at least one value"), true);
        Q_EMIT answered();
        return;
    }
    setBusyNow(true);
    QCoro::connect(saveThrough(*m_ctx.records, *fields), this, [this](SaveOutcome outcome) {
        if (isClosing())
            return;
        setBusyNow(false);
        snack(outcome.message, !outcome.ok);
        Q_EMIT answered();
        // Only a report the site took may close the entry: anything else keeps every value for another try.
        if (outcome.ok)
            finish(true);
    });
}
