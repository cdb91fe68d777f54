#include "widgets/FormDialog.h"

#include "app/Theme.h"
#include "i18n/I18n.h"
#include "widgets/Common.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A multi-line field grows with its text from two lines to six, then scrolls.
void fitLines(QPlainTextEdit* edit)
{
    const QFontMetrics fm(edit->font());
    int lines = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 2, 6);
    const QMargins m = edit->contentsMargins();
    const int frame = 2 * edit->frameWidth();
    edit->setFixedHeight(lines * fm.lineSpacing() + m.top() + m.bottom() + frame
                         + static_cast<int>(2 * edit->document()->documentMargin()) + 14);
}

} // namespace

bool isFormNumber(const QString& text)
{
    static const QRegularExpression grammar(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (!grammar.match(text).hasMatch())
        return false;
    const QByteArray latin = text.toLatin1();
    char* end = nullptr;
    const double v = std::strtod(latin.constData(), &end);
    return end == latin.constData() + latin.size() && std::isfinite(v);
}

FormDialog::FormDialog(const QString& title, const QList<FieldSpec>& fields, const QHash<QString, QString>& initial,
                       QWidget* parent)
    : QDialog(parent)
    , m_fields(fields)
{
    setWindowTitle(title);
    setProperty("hud", QStringLiteral("panel"));
    setModal(true);
    const HudTheme& theme = hudTheme();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new TextLabel(title, theme.text.titleLarge, this);
    heading->setMaxLines(3);
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 4, 0);
    formLayout->setSpacing(10);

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
            f.box = new QComboBox(form);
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
                f.picked = found ? start : spec.options->first().first;
                f.box->setCurrentIndex(f.box->findData(f.picked));
            }
            block->addWidget(f.box);
            m_choices << f;
            const qsizetype index = m_choices.size() - 1;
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
    scroll->setWidget(form);
    form->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    setHudRole(m_cancel, HudRole::Text);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(this);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &FormDialog::save);
    connect(&AppLang::instance(), &AppLang::changed, this, &FormDialog::retranslate);
    retranslate();

    // As wide as a phone-sized form, as tall as its fields up to most of the window.
    const QWidget* window = parent ? parent->window() : nullptr;
    const int maxH = window ? std::max(240, window->height() - 48) : 720;
    const int maxW = window ? std::max(280, std::min(520, window->width() - 32)) : 520;
    form->adjustSize();
    const int wantedH = form->sizeHint().height() + heading->sizeHint().height() + 22 + 18 + 14 * 2
                        + m_save->sizeHint().height() + 8;
    resize(maxW, std::min(maxH, wantedH));
    setMinimumWidth(std::min(280, maxW));
}

QString FormDialog::textOf(const TextField& f) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(f.editor))
        return edit->text();
    return static_cast<QPlainTextEdit*>(f.editor)->toPlainText();
}

void FormDialog::retranslate()
{
    m_cancel->setText(t("Cancel"));
    m_save->setText(t("Save"));
    for (TextField& f : m_text)
        if (!f.errorKey.isEmpty())
            f.error->setText(t(f.errorKey));
}

bool FormDialog::save()
{
    QWidget* firstBad = nullptr;
    for (TextField& f : m_text) {
        const QString v = textOf(f).trimmed();
        QString error;
        if (f.spec.required && v.isEmpty())
            error = QStringLiteral("Required");
        else if (f.spec.number && !v.isEmpty() && !isFormNumber(v))
            error = QStringLiteral("Enter a number");
        f.errorKey = error;
        f.error->setText(error.isEmpty() ? QString() : t(error));
        f.error->setVisible(!error.isEmpty());
        f.editor->setProperty("error", !error.isEmpty());
        f.editor->style()->unpolish(f.editor);
        f.editor->style()->polish(f.editor);
        if (!error.isEmpty() && !firstBad)
            firstBad = f.editor;
    }
    if (firstBad) {
        firstBad->setFocus(Qt::OtherFocusReason);
        return false;
    }
    FormValues out;
    for (const TextField& f : m_text)
        out << qMakePair(f.spec.key, textOf(f).trimmed());
    for (const ChoiceField& c : m_choices)
        out << qMakePair(c.spec.key, c.picked);
    m_answer = out;
    accept();
    return true;
}

QString FormDialog::errorFor(const QString& key) const
{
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
                       std::function<void(std::optional<FormValues>)> done, const QHash<QString, QString>& initial)
{
    auto* dialog = new FormDialog(title, fields, initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        if (done)
            done(code == QDialog::Accepted ? dialog->answer() : std::nullopt);
    });
    dialog->open();
    return dialog;
}
