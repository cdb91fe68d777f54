#pragma once

#include "engine/habits/HabitData.h"

#include <QWidget>

class PageList;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct AppContext;

// The habit knowledge of the document (the loop, the laws, what to do after a slip) and the habit
// scorecard, a short list of daily actions the user rates as helpful, neutral or harmful.
class LearnTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LearnTab)

public:
    LearnTab(AppContext& ctx, HabitData doc, QWidget* parent = nullptr);

    QLineEdit* entryField() const { return m_entry; }
    QPushButton* addButton() const { return m_add; }
    // The scorecard rows as shown, in list order.
    QList<QWidget*> scoreRows() const;

private:
    void rebuild();
    void refreshScorecard();
    void addEntry();

    AppContext& m_ctx;
    HabitData m_data;
    PageList* m_page;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_rows = nullptr;
};
