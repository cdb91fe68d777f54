#pragma once

#include "utils/Json.h"
#include "widgets/HudDialog.h"

#include <QString>

class DecoratedBox;
class FitButton;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TextLabel;

// One help topic on a card: icon, title and a two-line summary; opened, the purpose and the steps, how it
// works and the tips. Every text of the topic is shown as plain text.
class VexoTopicCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoTopicCard)

public:
    VexoTopicCard(const Json& topic, bool open, QWidget* parent = nullptr);

    const Json& topic() const { return m_topic; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    void retranslate();
    // The texts of the opened part, top to bottom (headings included).
    QStringList detailTexts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDetails();

    Json m_topic;
    bool m_open;
    DecoratedBox* m_card;
    QWidget* m_head;
    QWidget* m_details = nullptr;
    QVBoxLayout* m_column;
    TextLabel* m_chevron = nullptr;
};

// The support form: name, phone or e-mail and the message (three to six lines), with Cancel and Send. Send
// without a phone or e-mail or without a message keeps the form open, with what was typed, and says why in it.
class VexoContactDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoContactDialog)

public:
    explicit VexoContactDialog(QWidget* parent = nullptr);

    QString name() const;
    QString contact() const;
    QString message() const;
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* contactEdit() const { return m_contact; }
    QPlainTextEdit* messageEdit() const { return m_message; }
    FitButton* sendButton() const { return m_send; }
    // Why the form was not sent; hidden until Send is refused.
    TextLabel* refusal() const { return m_error; }

private:
    void send();
    void fitMessage();

    QLineEdit* m_name;
    QLineEdit* m_contact;
    QPlainTextEdit* m_message;
    FitButton* m_cancel;
    FitButton* m_send;
    TextLabel* m_error;
};
