#pragma once

#include "engine/yoga/YogaData.h"

#include <QWidget>

struct AppContext;
class BeadButton;
class JapaCounter;
class QPushButton;
class QVBoxLayout;
class TextLabel;
class ScrollPage;
namespace yogakit {
class ChipRow;
} // namespace yogakit

// The Meditate tab: the meditation timer (a meditation, a length and an interval bell, played in the
// meditation player) and the japa counter.
class MeditateTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeditateTab)

public:
    static const QList<int>& minuteChoices();
    static const QList<int>& bellChoices();

    MeditateTab(AppContext& ctx, YogaData::Ptr doc, QWidget* parent = nullptr);
    ~MeditateTab() override;

    // The chosen meditation: the first whose key is the chosen key, else the first; null when there is none.
    const Json* chosen() const;
    const QString& chosenKey() const { return m_key; }
    int minutes() const { return m_minutes; }
    int bell() const { return m_bell; }
    JapaCounter& japa() const { return *m_japa; }

    yogakit::ChipRow* meditationChips() const { return m_meditationChips; }
    yogakit::ChipRow* minuteChips() const { return m_minuteChips; }
    yogakit::ChipRow* bellChips() const { return m_bellChips; }
    QPushButton* startButton() const { return m_start; }
    BeadButton* bead() const { return m_bead; }
    QPushButton* resetButton() const { return m_reset; }
    TextLabel* tallyLine() const { return m_tally; }

    void start();

private:
    void rebuild();
    void showChosen();
    void refreshJapa();

    AppContext& m_ctx;
    YogaData::Ptr m_data;
    ScrollPage* m_page;
    JapaCounter* m_japa;
    QString m_key = QStringLiteral("breath");
    int m_minutes = 10;
    int m_bell = 0;
    yogakit::ChipRow* m_meditationChips = nullptr;
    yogakit::ChipRow* m_minuteChips = nullptr;
    yogakit::ChipRow* m_bellChips = nullptr;
    QVBoxLayout* m_howSlot = nullptr;
    QWidget* m_how = nullptr;
    QPushButton* m_start = nullptr;
    BeadButton* m_bead = nullptr;
    TextLabel* m_tally = nullptr;
    QPushButton* m_reset = nullptr;
};
