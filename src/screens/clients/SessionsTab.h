#pragma once

#include "screens/clients/ClientDialogs.h"
#include "utils/Json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

struct AppContext;
class ClientStore;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ScrollPage;
class TextLabel;

namespace yogakit {
class ChipRow;
} // namespace yogakit

// A new session: kind, day, minutes, how the client felt, notes, homework and the next session's day. The
// days are the calendar days picked, whatever the computer's time zone.
class SessionDialog final : public ClientDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionDialog)

public:
    // `today`: the Indian-Standard-Time day the session starts on.
    SessionDialog(const QDate& today, QWidget* parent);

    // The entry as stored: "date", "kind", "minutes", "feel", "notes", "homework", "next", in this order.
    Json entry() const;
    bool saved() const { return m_saved; }

    QComboBox* kindBox() const { return m_kind; }
    QPushButton* changeDateButton() const { return m_changeDate; }
    QPushButton* setNextButton() const { return m_setNext; }
    QLineEdit* minutesField() const { return m_minutes; }
    yogakit::ChipRow* feelChips() const { return m_feel; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPlainTextEdit* homeworkField() const { return m_homework; }
    QPushButton* saveButton() const { return m_save; }
    const QString& date() const { return m_date; }
    const QString& next() const { return m_next; }

private:
    void showDays();

    QDate m_today;
    QString m_date;
    QString m_next;
    QComboBox* m_kind;
    TextLabel* m_dateLine;
    QPushButton* m_changeDate;
    QLineEdit* m_minutes;
    yogakit::ChipRow* m_feel;
    QPlainTextEdit* m_notes;
    QPlainTextEdit* m_homework;
    TextLabel* m_nextLine;
    QPushButton* m_setNext;
    QPushButton* m_save;
    bool m_saved = false;
};

// The client's session log: the next session's day, "Add session", and the sessions, newest first, each with
// "Remove".
class SessionsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionsTab)

public:
    SessionsTab(AppContext& ctx, QString id, QWidget* parent = nullptr);

    // Opens the add-session dialog; a saved one is added to the client.
    SessionDialog* addSession();
    void removeSession(int index);

    QString headingText() const;
    QPushButton* addButton() const { return m_add; }
    // One title and one subtitle per card, in order.
    QStringList cardTitles() const;
    QStringList cardLines() const;
    bool showsEmptyState() const { return m_empty; }
    QList<QToolButton*> removeButtons() const { return m_removes; }

private:
    void refresh();

    AppContext& m_ctx;
    ClientStore& m_store;
    QString m_id;
    ScrollPage* m_page;
    TextLabel* m_heading = nullptr;
    QPushButton* m_add = nullptr;
    QStringList m_titles;
    QStringList m_lines;
    QList<QToolButton*> m_removes;
    bool m_empty = false;
};
