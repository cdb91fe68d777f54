#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QList>

class QPushButton;
class TextLabel;
class ExamEditor;
struct ExamRecord;

// The ninth sub-tab: the eight-fold examination records kept on this device, newest first, each opening
// its editor; "New examination" opens the editor on a record that is kept from its first edit.
class AshtavidhaTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AshtavidhaTab)

public:
    AshtavidhaTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);

    ExamEditor* newExamination();
    ExamEditor* open(const ExamRecord& record);

    QPushButton* newButton() const { return m_new; }
    TextLabel* emptyLine() const { return m_empty; }
    const QList<ayurui::RowCard*>& recordRows() const { return m_rows; }

protected:
    void rebuild() override;

private:
    void refresh();

    QPushButton* m_new = nullptr;
    TextLabel* m_empty = nullptr;
    ayurui::Slot* m_records = nullptr;
    QList<ayurui::RowCard*> m_rows;
};
