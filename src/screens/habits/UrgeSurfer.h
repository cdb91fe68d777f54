#pragma once

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"
#include "widgets/Page.h"

class PageList;
class QPushButton;
class TextLabel;
class UrgeCountdown;
struct AppContext;

// The slowly breathing disc with the countdown in its middle.
class UrgeDisc final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrgeDisc)

public:
    explicit UrgeDisc(QWidget* parent = nullptr);
    void setState(double diameter, const QString& text);
    double diameter() const { return m_diameter; }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_diameter = 0;
    QString m_text;
};

// The page that helps ride out an urge to fall back into a habit to break: a countdown of the document's
// urge length that follows the monotonic clock from the moment the page opened, the urge-surfing steps, the
// habit's replacement action and "The urge passed", which marks the day as held.
class UrgeSurfer final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrgeSurfer)

public:
    UrgeSurfer(AppContext& ctx, HabitData doc, Habit habit, QWidget* parent = nullptr);

    UrgeCountdown& countdown() const { return *m_countdown; }
    UrgeDisc* disc() const { return m_disc; }
    QPushButton* passedButton() const { return m_passed; }
    TextLabel* insteadLine() const { return m_instead; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void passed();
    void redraw();
    void retranslate();

    AppContext& m_ctx;
    HabitData m_data;
    Habit m_habit;
    UrgeCountdown* m_countdown;
    UrgeDisc* m_disc;
    QWidget* m_discRow;
    PageList* m_list;
    TextLabel* m_instead = nullptr;
    QPushButton* m_passed;
};
