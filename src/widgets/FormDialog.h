#pragma once

#include "api/Fields.h"
#include "widgets/HudDialog.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class TextLabel;

// One field of a form. A field with options is a drop-down (option key -> label, in order); any other is a
// text field. Callers set every flag.
struct FieldSpec
{
    QString key;
    QString label; // shown as given (callers translate it)
    bool number = false;
    bool required = false; // text fields only
    bool multiline = false;
    std::optional<QList<QPair<QString, QString>>> options;
};

// A number as a person types it: an optional sign, digits with at most one ".", an optional exponent.
// NaN, infinities and values too large for a double are not numbers.
bool isFormNumber(const QString& text);

// The modal form: one editor per field, validated (required, then number) only when Save is pressed. Its
// answer is ready to post: the text fields' trimmed texts in field order, then the choice fields' option keys
// in field order.
class FormDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)

public:
    FormDialog(const QString& title, const QList<FieldSpec>& fields, const Fields& initial = {},
               QWidget* parent = nullptr);

    // Hands the answer to a form post while the dialog stays open; settle(none) closes it as saved, settle(text)
    // keeps it open with every value and shows the text (translated here) above the buttons.
    using Settle = std::function<void(std::optional<QString> failure)>;
    using Submit = std::function<void(const Fields& answer, Settle settle)>;
    // With a submit, Save validates and then waits for settle (Save disabled meanwhile) instead of closing.
    void setSubmit(Submit submit);
    bool submitting() const { return m_submitting; }
    // The failure shown from the last settle, empty when none.
    QString failure() const { return m_failureText; }

    // What Save does: validates, and on success builds the answer and accepts the dialog (or hands it to the
    // submit); false when a field was refused.
    bool save();
    std::optional<Fields> answer() const { return m_answer; }
    // The error shown under a text field, empty when none.
    QString errorFor(const QString& key) const;
    QWidget* editorFor(const QString& key) const;

private:
    struct TextField
    {
        FieldSpec spec;
        QWidget* editor = nullptr; // QLineEdit or QPlainTextEdit
        TextLabel* error = nullptr;
        enum class Error { None, Required, NotANumber } failed = Error::None;
    };
    struct ChoiceField
    {
        FieldSpec spec;
        QComboBox* box = nullptr;
        QString picked;
    };
    QString textOf(const TextField& f) const;
    static QString errorText(TextField::Error error);
    void retranslate();
    // As tall as the title, the fields and the buttons need, up to most of the window; the rest scrolls.
    void fitHeight();
    void settled(const Fields& answer, std::optional<QString> failure);

    QList<FieldSpec> m_fields;
    QList<TextField> m_text;
    QList<ChoiceField> m_choices;
    QPushButton* m_cancel;
    QPushButton* m_save;
    TextLabel* m_heading;
    QWidget* m_form;
    int m_maxHeight = 720;
    std::optional<Fields> m_answer;
    Submit m_submit;
    bool m_submitting = false;
    QString m_failureText;
    TextLabel* m_failure = nullptr; // made by setSubmit
};

// Shows the form over parent's window without blocking; done gets the answer, or none when the dialog was
// cancelled or closed. The dialog deletes itself afterwards (and with parent).
FormDialog* formDialog(QWidget* parent, const QString& title, const QList<FieldSpec>& fields,
                       std::function<void(std::optional<Fields>)> done, const Fields& initial = {});
