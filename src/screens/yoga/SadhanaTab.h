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

// One square of the 28-day grid.
class DayTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayTile)
    // A reader hears the day's date and its minutes, or that it counts by its ticks alone.
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    explicit DayTile(QWidget* parent = nullptr);
    void setTile(const SadhanaDay::Tile& tile);
    const SadhanaDay::Tile& tile() const { return m_tile; }
    QString a11yText() const;
    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SadhanaDay::Tile m_tile;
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
    QList<DayTile*> tiles() const { return m_tiles; }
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
    QList<DayTile*> m_tiles;
    QTimer m_dayWatch;
};
