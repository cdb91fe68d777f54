#pragma once

#include "engine/yoga/YogaData.h"
#include "store/SadhanaDay.h"
#include "widgets/WrapCheckBox.h"

#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

struct AppContext;
class QCheckBox;
class QPushButton;
class StatCard;
class TextLabel;
class ScrollPage;

// The 28-day grid: a square per day, painted by the grid and placed by its flow as square widgets were. A reader
// hears a list of the days, each its date and its minutes, or whether it counts by its ticks alone; the pointer
// resting on a square shows that day's tooltip.
class DayGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayGrid)
    Q_CLASSINFO("a11yRole", "list")
    Q_PROPERTY(QStringList a11yItems READ a11yItems)
    Q_PROPERTY(int a11yCurrent READ noCurrent)

public:
    explicit DayGrid(int days, QWidget* parent = nullptr);
    // As many tiles as the grid has squares; the rest are left out.
    void setTiles(const QList<SadhanaDay::Tile>& tiles);
    const QList<SadhanaDay::Tile>& tiles() const { return m_tiles; }
    static QString a11yText(const SadhanaDay::Tile& tile);
    QStringList a11yItems() const;
    Q_INVOKABLE QRect a11yItemRect(int n) const;
    // The list takes no keys: no day is the current one.
    int noCurrent() const { return -1; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QLayoutItem*> m_squares; // in the flow, which owns them
    QList<SadhanaDay::Tile> m_tiles;
};

// The tick box of one daily practice. A practice done in the app today is ticked automatically: it reads as
// done, in full colour and still reachable, and a click leaves it ticked.
class PracticeTick final : public WrapCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PracticeTick)

public:
    using WrapCheckBox::WrapCheckBox;
    void setAutomatic(bool automatic);
    bool isAutomatic() const { return m_automatic; }

protected:
    void nextCheckState() override;

private:
    bool m_automatic = false;
};

// The Sadhana tab: the streak and this week's minutes, today's yama or niyama, today's practices (ticked
// by hand, or by the app when a matching session was logged today) and the last 28 days.
class SadhanaTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SadhanaTab)

public:
    SadhanaTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent = nullptr);

    const SadhanaDay& view() const { return *m_view; }
    QList<StatCard*> stats() const { return m_stats; }
    QList<QPushButton*> focusChips() const { return m_focusChips; }
    QCheckBox* keptBox() const { return m_kept; }
    QList<PracticeTick*> practiceBoxes() const { return m_practiceBoxes; }
    const QList<SadhanaDay::Tile>& tiles() const;
    // Draws again from the store; also when the day has moved on since the last drawing.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void refreshIfStale();

    AppContext& m_ctx;
    YogaData::Ptr m_data;
    ScrollPage* m_page;
    std::optional<SadhanaDay> m_view;
    QList<StatCard*> m_stats;
    QList<QPushButton*> m_focusChips;
    QWidget* m_focusDetails = nullptr;
    TextLabel* m_focusLine = nullptr;
    TextLabel* m_focusPrompt = nullptr;
    QCheckBox* m_kept = nullptr;
    QList<PracticeTick*> m_practiceBoxes;
    QList<TextLabel*> m_autoLines;
    DayGrid* m_days = nullptr;
    QTimer m_dayWatch;
};
