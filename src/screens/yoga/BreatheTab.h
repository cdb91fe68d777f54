#pragma once

#include "engine/yoga/YogaData.h"
#include "widgets/HudDialog.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

struct AppContext;
class BottomSheet;
class QCheckBox;
class QPushButton;
class TextLabel;
class ScrollPage;
namespace yogakit {
class ChipRow;
} // namespace yogakit

// The set-up sheet of one breathing pattern: its cues and caution, the length and, unless the pattern is
// still, the pace; "Start" and "Back".
class BreathSetupSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreathSetupSheet)

public:
    static const QList<double>& minuteChoices();
    static const QList<double>& paceChoices();

    explicit BreathSetupSheet(const Json& breath, QWidget* parent = nullptr);
    double minutes() const { return m_minutes; }
    double pace() const { return m_pace; }
    yogakit::ChipRow* minuteChips() const { return m_minuteChips; }
    yogakit::ChipRow* paceChips() const { return m_paceChips; } // null for a still pattern
    QPushButton* startButton() const { return m_start; }
    QPushButton* backButton() const { return m_back; }

Q_SIGNALS:
    void answered(bool start);

private:
    double m_minutes;
    double m_pace = 1.0;
    yogakit::ChipRow* m_minuteChips = nullptr;
    yogakit::ChipRow* m_paceChips = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_back = nullptr;
};

// The safety gate before a pattern that holds the breath or energises: the conditions that rule it out, a
// tick "None of these apply to me", then "Back" or "Continue" (enabled only while ticked).
class GateDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GateDialog)

public:
    GateDialog(const YogaData& doc, const QString& gate, QWidget* parent = nullptr);
    static QString titleFor(const QString& gate); // untranslated
    QCheckBox* tick() const { return m_tick; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* backButton() const { return m_back; }

private:
    QCheckBox* m_tick;
    QPushButton* m_continue;
    QPushButton* m_back;
};

// Asks the gate question unless that gate kind was confirmed before; `done` is told whether the pattern may be
// practised. A yes is stored with the practice store. Answers at once when no question is needed; otherwise
// opens the dialog over `parent` and answers when it closes (closing it in any way counts as no).
GateDialog* confirmGate(AppContext& ctx, const YogaData& data, const QString& gate, QWidget* parent,
                        std::function<void(bool)> done);

// The Breathe tab: the breathing patterns by group; a pattern opens its set-up sheet, then the gate where it
// has one, then the breath player.
class BreatheTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreatheTab)

public:
    BreatheTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent = nullptr);
    // The set-up flow of the pattern at that index of the document's patterns.
    void setUp(int index);
    // The card of each shown pattern, in the order shown, with the pattern's index.
    const QList<QPair<int, QWidget*>>& cards() const { return m_cards; }

private:
    void rebuild();
    void afterSetup(int index, double minutes, double pace);
    void play(int index, double minutes, double pace);

    AppContext& m_ctx;
    YogaData::Ptr m_data;
    ScrollPage* m_page;
    QList<QPair<int, QWidget*>> m_cards;
};
