#pragma once

#include "screens/ayurveda/AyurKit.h"
#include "store/AyurStore.h"
#include "widgets/HudDialog.h"

#include <QList>
#include <QMap>
#include <QString>
#include <utility>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TextLabel;

// The line under a record in the list: its day, how many examinations have a finding, the leading doshas.
QString examSummaryLine(const Ayurveda& ay, const ExamRecord& record);
// The record as plain text to share: the person and day, one line per finding (with its remark), the doshas
// the signs point to, the notes and the document's note.
QString examShareText(const Ayurveda& ay, const ExamRecord& record);

// "Delete this record?" with "Back" and "Delete".
class ConfirmDeleteDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConfirmDeleteDialog)

public:
    explicit ConfirmDeleteDialog(QWidget* parent = nullptr);
    QPushButton* backButton() const { return m_back; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QPushButton* m_back;
    QPushButton* m_delete;
};

// The page on which one eight-fold examination is filled in. It edits a copy of the record and hands the copy
// to the store with every edit, so a new record enters the store with its first edit and one left untouched
// is not kept.
class ExamEditor final : public ayurui::AyurPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExamEditor)

public:
    ExamEditor(AppContext& ctx, ayurui::AyurSource* source, const ExamRecord& record, QWidget* parent = nullptr);

    const ExamRecord& record() const { return m_r; }
    // A finding chosen for an examination; choosing the chosen one again removes it.
    void choose(const QString& examKey, const QString& finding);
    void setDate(const QDate& day);
    void pickDate();
    void share();
    // Asks, then removes the record and closes the page.
    void askToDelete();

    QLineEdit* personField() const { return m_person; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLineEdit* remarkField(const QString& examKey) const { return m_remarks.value(examKey); }
    QList<ayurui::MarkRow*> findingRows(const QString& examKey) const;
    TextLabel* dateLabel() const { return m_date; }
    QWidget* summaryPanel() const;
    QToolButton* shareButton() const { return m_shareButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    ConfirmDeleteDialog* openDialog() const { return m_dialog; }

protected:
    void rebuild() override;

private:
    void save();
    void redraw();
    void updateActions();

    ExamRecord m_r;
    QLineEdit* m_person = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    TextLabel* m_date = nullptr;
    ayurui::Slot* m_summary = nullptr;
    QMap<QString, QLineEdit*> m_remarks;
    QMap<QString, std::vector<std::pair<QString, ayurui::MarkRow*>>> m_findings;
    QToolButton* m_shareButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QPointer<ConfirmDeleteDialog> m_dialog;
    bool m_removing = false;
};
