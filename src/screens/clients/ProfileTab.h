#pragma once

#include "engine/yoga/YogaData.h"

#include <QList>
#include <QString>
#include <QWidget>

struct AppContext;
class ClientStore;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ScrollPage;
class SectionCard;
class TextLabel;

namespace yogakit {}

// A client's name, telephone, age, goal and notes, and the health cautions the plan is checked against. The
// fields are saved when their editing ends (Enter, or the focus leaving them) and when the tab is left.
class ProfileTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTab)

public:
    ProfileTab(AppContext& ctx, QString id, YogaData::Ptr yoga, QWidget* parent = nullptr);

    // Copies the five fields, without their surrounding blanks, into the client and saves it.
    void save();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* ageField() const { return m_age; }
    QLineEdit* goalField() const { return m_goal; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // The caution chips, in the order of the caution list; each holds its English text as "caution".
    const QList<QPushButton*>& cautionChips() const { return m_chips; }
    QPushButton* chip(const QString& caution) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill();
    void toggle(const QString& caution);
    void refreshChips();
    void retranslate();

    AppContext& m_ctx;
    ClientStore& m_store;
    QString m_id;
    YogaData::Ptr m_yoga;
    ScrollPage* m_page;
    QList<TextLabel*> m_labels;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_age;
    QLineEdit* m_goal;
    QPlainTextEdit* m_notes;
    SectionCard* m_cautions;
    TextLabel* m_hint;
    TextLabel* m_notesLabel;
    QList<QPushButton*> m_chips;
};
