#pragma once

#include "utils/Json.h"
#include "widgets/HudDialog.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TextLabel;

// The dialogs of the client book: a title, a scrolling body and a row of buttons at the bottom right, sized
// to their content within the window. Each opens without blocking and deletes itself once it has answered.
class ClientDialog : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientDialog)

public:
    QVBoxLayout* body() const { return m_body; }
    TextLabel* heading() const { return m_heading; }

protected:
    ClientDialog(const QString& title, QWidget* parent);
    // A button in the bottom row; the main one is filled, the others are text buttons. None of them takes
    // Enter, so a field's Enter never closes a dialog.
    QPushButton* addButton(const QString& text, bool main);
    // As tall as the content needs, up to most of the window; the rest scrolls.
    void fitToContent();
    void showEvent(QShowEvent* event) override;

private:
    TextLabel* m_heading;
    QWidget* m_content;
    QVBoxLayout* m_body;
    QWidget* m_buttons;
    int m_maxHeight = 720;
};

// One text field: "Cancel" answers none, "Save" the text exactly as typed.
class AskDialog final : public ClientDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AskDialog)

public:
    AskDialog(const QString& title, const QString& label, const QString& initial, QWidget* parent);
    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    const std::optional<QString>& answer() const { return m_answer; }

private:
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_save;
    std::optional<QString> m_answer;
};

// A list of options, with optional headings between them; an option closes the dialog with its key.
class ChoiceDialog final : public ClientDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceDialog)

public:
    struct Item
    {
        QString key;
        QString label;
        bool heading = false;
    };
    ChoiceDialog(const QString& title, const QList<Item>& items, QWidget* parent);
    // The option buttons, in order (headings excluded).
    const QList<QPushButton*>& options() const { return m_options; }
    QPushButton* option(const QString& key) const;
    const std::optional<QString>& answer() const { return m_answer; }

private:
    QList<QPushButton*> m_options;
    std::optional<QString> m_answer;
};

// A question with two answers; closing it otherwise answers none.
class ConfirmDialog final : public ClientDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDialog)

public:
    ConfirmDialog(const QString& title, const QString& text, const QString& no, const QString& yes, QWidget* parent);
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    const std::optional<bool>& answer() const { return m_answer; }

private:
    QPushButton* m_no;
    QPushButton* m_yes;
    std::optional<bool> m_answer;
};

// A habit of the plan: name, cue, tiny start and reward. "Save" waits for a name and answers the four trimmed
// texts as {"name", "cue", "tiny", "reward"}.
class HabitDialog final : public ClientDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitDialog)

public:
    HabitDialog(const Json& habit, QWidget* parent);
    QLineEdit* field(const char* key) const;
    QPushButton* saveButton() const { return m_save; }
    const std::optional<Json>& answer() const { return m_answer; }

private:
    QList<QLineEdit*> m_fields; // name, cue, tiny, reward
    QPushButton* m_save;
    std::optional<Json> m_answer;
};

// Each opens its dialog over `from`'s window and hands the answer to `done` once it closes, unless `from` is gone
// by then.
AskDialog* askText(QWidget* from, const QString& title, const QString& label, const QString& initial,
                   std::function<void(std::optional<QString>)> done);
ChoiceDialog* askChoice(QWidget* from, const QString& title, const QList<ChoiceDialog::Item>& items,
                        std::function<void(std::optional<QString>)> done);
ConfirmDialog* askConfirm(QWidget* from, const QString& title, const QString& text, const QString& no,
                          const QString& yes, std::function<void(std::optional<bool>)> done);
HabitDialog* editHabit(QWidget* from, const Json& habit, std::function<void(std::optional<Json>)> done);

// Opens a dialog made by the caller the same way: `done` runs when it has closed while `context` lives.
void openDialog(QDialog* dialog, QObject* context, std::function<void()> done);
