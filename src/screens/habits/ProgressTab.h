#pragma once

#include "engine/habits/HabitData.h"
#include "engine/habits/HabitViews.h"

#include <QWidget>

class PageList;
class QStackedWidget;
class EmptyState;
struct AppContext;

// A ring of a share from 0 to 1 with a number in its middle.
class ProgressRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRing)

public:
    ProgressRing(double share, const QString& text, QWidget* parent = nullptr);
    double share() const { return m_share; }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override { return QSize(56, 56); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_share;
    QString m_text;
};

// One small square of the fourteen-day strip.
class StripSquare final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripSquare)

public:
    StripSquare(StripDay::Shade shade, QWidget* parent = nullptr);
    StripDay::Shade shade() const { return m_shade; }
    QSize sizeHint() const override { return QSize(18, 18); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StripDay::Shade m_shade;
};

// Where each active habit stands in its challenge, its last seven days' rate and its last fourteen days. A
// habit's card is made as it comes near the view, the rest in the turns after the tab was drawn.
class ProgressTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressTab)

public:
    ProgressTab(AppContext& ctx, HabitData doc, QWidget* parent = nullptr);
    // Draws the tab again from the store; while the tab is hidden, once it is next shown.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* habitCard(const Habit& habit);

    AppContext& m_ctx;
    HabitData m_data;
    QStackedWidget* m_stack;
    EmptyState* m_empty;
    PageList* m_page;
    bool m_dirty = true;
};
