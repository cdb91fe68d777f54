/*
 * Builds a modal form from a list of field specs, checks it when Save is pressed, and hands the
 * result back. The constructor turns the specs into two lists, text fields and choice fields,
 * which save() walks to validate and collect, and which the lookups by key search. Without a
 * submit callback save() stores the answer and accepts at once; with one it hands the answer over,
 * and settled() later closes the dialog or shows the failure. fitHeight() runs again after errors
 * or a failure show, because they change how tall the form must be.
 */
#include "widgets/FormDialog.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A multi-line field grows with its text from two lines to six, then scrolls.
void fitLines(QPlainTextEdit* edit)
{
    const QFontMetrics fm(edit->font());
    int lines = 0;
    // A block is one paragraph and may wrap, so the wrapped lines are summed. A block that is not
    // laid out yet can report zero lines and counts as one. Four paragraphs, one of them wrapping
    // to three lines, give 6.
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 2, 6);
    const QMargins m = edit->contentsMargins();
    const int frame = 2 * edit->frameWidth();
    edit->setFixedHeight(lines * fm.lineSpacing() + m.top() + m.bottom() + frame +
                         static_cast<int>(2 * edit->document()->documentMargin()) + 14);
}

} // namespace

// The pattern settles the shape, so "5." and ".5" pass while "1,5", "0x10" and "nan" do not.
// strtod settles the range: "1e999" fits the pattern but becomes infinite and is refused. Spaces
// are refused too, so callers trim first.
bool isFormNumber(const QString& text)
{
    static const QRegularExpression grammar(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!grammar.match(text).hasMatch())
        return false;
    const QByteArray latin = text.toLatin1();
    char* end = nullptr;
    const double v = std::strtod(latin.constData(), &end);
    // In the pattern $ also matches before a final line break, so the end check is what refuses
    // "12\n".
    return end == latin.constData() + latin.size() && std::isfinite(v);
}

FormDialog::FormDialog(const QString& title, const QList<FieldSpec>& fields, const Fields& initial, QWidget* parent)
    : HudDialog(parent)
    , m_fields(fields)
{
    setWindowTitle(title);
    setModal(true);
    const HudTheme& theme = hudTheme();

    const TitledFrame frame = buildTitledFrame(title);
    QVBoxLayout* column = frame.column;
    m_heading = frame.heading;
    QWidget* form = frame.body;
    m_form = form;
    QVBoxLayout* formLayout = frame.bodyColumn;

    for (const FieldSpec& spec : fields) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        auto* label = new TextLabel(spec.label, theme.text.bodySmall, form);
        label->setColor(QColor::fromRgba(theme.palette.muted));
        label->setMaxLines(2);
        block->addWidget(label);
        const QString start = initial.value(spec.key);
        if (spec.options) {
            ChoiceField f;
            f.spec = spec;
            f.box = new ElidedComboBox(form);
            f.box->setAccessibleName(spec.label);
            f.box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            f.box->setMinimumContentsLength(8);
            bool found = false;
            for (const auto& [key, text] : *spec.options) {
                f.box->addItem(text, key);
                found = found || key == start;
            }
            if (spec.options->isEmpty()) {
                f.box->setEnabled(false);
            } else {
                // A start key that is not among the options falls back to the first one, so what
                // is shown and what is posted agree from the start.
                f.picked = found ? start : spec.options->first().first;
                f.box->setCurrentIndex(f.box->findData(f.picked));
            }
            block->addWidget(f.box);
            m_choices << f;
            const qsizetype index = m_choices.size() - 1;
            // The index is captured, not a pointer to the entry: m_choices holds a copy of f and
            // may move its entries as it grows.
            connect(f.box, &QComboBox::currentIndexChanged, this, [this, index](int i) {
                ChoiceField& c = m_choices[index];
                c.picked = i >= 0 ? c.box->itemData(i).toString() : QString();
            });
        } else {
            TextField f;
            f.spec = spec;
            if (spec.multiline) {
                auto* edit = new QPlainTextEdit(form);
                edit->setPlainText(start);
                edit->setTabChangesFocus(true);
                edit->setAccessibleName(spec.label);
                edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
                connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { fitLines(edit); });
                // The start text was set before the connection existed, so the first height is set
                // by hand.
                fitLines(edit);
                f.editor = edit;
            } else {
                auto* edit = new QLineEdit(start, form);
                edit->setAccessibleName(spec.label);
                if (spec.number)
                    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                f.editor = edit;
            }
            block->addWidget(f.editor);
            f.error = new TextLabel({}, theme.text.bodySmall, form);
            f.error->setColor(argb(hud::Alarm));
            f.error->hide();
            block->addWidget(f.error);
            m_text << f;
        }
        formLayout->addLayout(block);
    }
    formLayout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    setHudRole(m_cancel, HudRole::Text);
    // Otherwise Cancel, once focused, would become the default button and Enter would reject the
    // form instead of saving it.
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &FormDialog::save);
    // A language change renews the buttons and messages only; the title and field labels stay as
    // the caller gave them.
    connect(&AppLang::instance(), &AppLang::changed, this, &FormDialog::retranslate);
    retranslate();

    // fitHeight() reads the width and m_maxHeight, so both must be settled first.
    m_maxHeight = fitWidthToWindow(parent);
    fitHeight();
}

void FormDialog::fitHeight()
{
    // Heights for a width are cached per layout; error lines shown since must count.
    std::function<void(QLayout*)> invalidateAll = [&](QLayout* l) {
        l->invalidate();
        for (int i = 0; i < l->count(); ++i)
            if (QLayout* inner = l->itemAt(i)->layout())
                invalidateAll(inner);
    };
    invalidateAll(m_form->layout());
    const QMargins m = layout()->contentsMargins();
    const int inner = width() - m.left() - m.right();
    // The scroll bar's room stays reserved so that fields never slide under it.
    const int formHeight = m_form->layout()->totalHeightForWidth(std::max(1, inner - 12));
    int chrome =
        m.top() + m.bottom() + m_heading->heightForWidth(inner) + 2 * layout()->spacing() + m_save->sizeHint().height();
    if (m_failure)
        chrome += layout()->spacing() + std::max(m_failure->minimumHeight(), m_failure->heightForWidth(inner));
    // With 150 for the rest and 700 for the form the need is 852; a limit of 720 wins and the form
    // scrolls.
    resize(width(), std::min(m_maxHeight, chrome + formHeight + 2));
}

QString FormDialog::textOf(const TextField& f) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(f.editor))
        return edit->text();
    return static_cast<QPlainTextEdit*>(f.editor)->toPlainText();
}

QString FormDialog::errorText(TextField::Error error)
{
    switch (error) {
    case TextField::Error::Required:
        return t("Required");
    case TextField::Error::NotANumber:
        return t("Enter a number");
    case TextField::Error::None:
        break;
    }
    return {};
}

void FormDialog::retranslate()
{
    m_cancel->setText(t("Cancel"));
    m_save->setText(t("Save"));
    // Messages are rebuilt from the stored reason, so the fields are not checked again and what
    // was typed since does not matter.
    for (TextField& f : m_text)
        f.error->setText(errorText(f.failed));
    if (m_failure)
        m_failure->setText(t(m_failureText));
}

void FormDialog::setSubmit(Submit submit)
{
    m_submit = std::move(submit);
    if (m_failure)
        return;
    // Its two lines are kept from the start, so a failure moves nothing under the pointer.
    m_failure = new TextLabel({}, hudTheme().text.bodySmall, this);
    m_failure->setObjectName(QStringLiteral("formFailure"));
    m_failure->setColor(argb(hud::Alarm));
    m_failure->setMinimumHeight(2 * QFontMetrics(hudTheme().text.bodySmall.font()).lineSpacing());
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The constructor added the button row last, so this index places the label directly above it.
    column->insertWidget(column->count() - 1, m_failure);
    fitHeight();
}

void FormDialog::settled(const Fields& answer, std::optional<QString> failure)
{
    // Once this is false the callback made in save() ignores further calls, so a submission
    // settles once.
    m_submitting = false;
    m_save->setEnabled(true);
    a11y::setBusy(m_save, false);
    if (!failure) {
        // Set before accept(), whose finished signal makes the handler in formDialog() read the
        // answer.
        m_answer = answer;
        accept();
        return;
    }
    m_failureText = *failure;
    m_failure->setText(t(m_failureText));
    fitHeight();
    a11y::announce(m_failure, m_failure->text());
}

bool FormDialog::save()
{
    QWidget* firstBad = nullptr;
    QString firstError;
    for (TextField& f : m_text) {
        const QString v = textOf(f).trimmed();
        // The required test comes first: a blank number field is missing, not malformed.
        f.failed = TextField::Error::None;
        if (f.spec.required && v.isEmpty())
            f.failed = TextField::Error::Required;
        else if (f.spec.number && !v.isEmpty() && !isFormNumber(v))
            f.failed = TextField::Error::NotANumber;
        const bool bad = f.failed != TextField::Error::None;
        f.error->setText(errorText(f.failed));
        f.error->setVisible(bad);
        f.editor->setProperty("error", bad);
        // A style sheet rule that tests the error property is not evaluated again by itself;
        // unpolish and polish force it.
        f.editor->style()->unpolish(f.editor);
        f.editor->style()->polish(f.editor);
        // A reader hears the error with the field it belongs to, and the first one as it shows.
        f.editor->setAccessibleDescription(bad ? f.error->text() : QString());
        if (bad && !firstBad) {
            firstBad = f.editor;
            firstError = f.spec.label + QStringLiteral(": ") + f.error->text();
        }
    }
    if (firstBad) {
        fitHeight();
        firstBad->setFocus(Qt::OtherFocusReason);
        a11y::announce(this, firstError);
        return false;
    }
    Fields out;
    for (const TextField& f : m_text)
        out.set(f.spec.key, textOf(f).trimmed());
    for (const ChoiceField& c : m_choices)
        out.set(c.spec.key, c.picked);
    if (!m_submit) {
        m_answer = out;
        accept();
        return true;
    }
    // A press while an answer is pending still validates but is not sent again; true here means
    // that no field was refused.
    if (m_submitting)
        return true;
    // The flag and the busy state are set before m_submit runs, because the callback may settle at
    // once, inside that call.
    m_submitting = true;
    // Disabled, a focused Save would pass the focus on to the next control; a press meanwhile is ignored. A
    // reader hears it busy.
    m_save->setEnabled(m_save->hasFocus());
    a11y::setBusy(m_save, true);
    m_failureText.clear();
    m_failure->setText({});
    // The post may outlive the dialog (Cancel stays open to the person meanwhile).
    m_submit(out, [self = QPointer<FormDialog>(this), out](std::optional<QString> failure) {
        if (self && self->m_submitting)
            self->settled(out, std::move(failure));
    });
    return true;
}

QString FormDialog::errorFor(const QString& key) const
{
    // isVisibleTo() asks whether the error would show along with the dialog, so this also works
    // before the dialog itself is shown.
    for (const TextField& f : m_text)
        if (f.spec.key == key)
            return f.error->isVisibleTo(const_cast<FormDialog*>(this)) ? f.error->text() : QString();
    return {};
}

QWidget* FormDialog::editorFor(const QString& key) const
{
    for (const TextField& f : m_text)
        if (f.spec.key == key)
            return f.editor;
    for (const ChoiceField& c : m_choices)
        if (c.spec.key == key)
            return c.box;
    return nullptr;
}

FormDialog* formDialog(QWidget* parent, const QString& title, const QList<FieldSpec>& fields,
                       std::function<void(std::optional<Fields>)> done, const Fields& initial)
{
    auto* dialog = new FormDialog(title, fields, initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished fires for both accept and reject, so done runs either way; the answer counts only
    // when accepted.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        if (done)
            done(code == QDialog::Accepted ? dialog->answer() : std::nullopt);
    });
    dialog->open();
    return dialog;
}
