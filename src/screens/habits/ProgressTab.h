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

// The strip of a habit's last fourteen days, oldest first: a small rounded square each, green with a tick on a
// kept day, red with a cross on a slip, neutral otherwise, so the state shows without the colours too. It is
// one tab stop; the arrow keys, Home and End move from day to day, and a reader hears each day's date and state
// ("12 December, kept").
class DayStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayStrip)
    Q_CLASSINFO("a11yRole", "list")
    Q_PROPERTY(QStringList a11yItems READ a11yItems)
    Q_PROPERTY(int a11yCurrent READ current)

public:
    explicit DayStrip(std::vector<StripDay> days, QWidget* parent = nullptr);

    const std::vector<StripDay>& days() const { return m_days; }
    // The day the arrow keys are on.
    int current() const { return m_current; }
    // Each day as a reader hears it: its date and whether it was kept.
    QStringList a11yItems() const;
    QRect squareRect(int n) const;
    Q_INVOKABLE QRect a11yItemRect(int n) const { return squareRect(n); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int perRow(int width) const;
    void setCurrent(int n);

    std::vector<StripDay> m_days;
    int m_current;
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
