#pragma once

#include "engine/clients/Client.h"
#include "engine/habits/HabitData.h"
#include "engine/yoga/YogaData.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

struct AppContext;
class ChoiceDialog;
class ClientStore;
class ConfirmDialog;
class HabitDialog;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SectionCard;
class ScrollPage;
class TextLabel;

namespace yogakit {}

// A client's practice plan: the yoga class plan (poses with hold times, played with the yoga player), the
// breathing routine (practices with lengths, each played with the breath player, with a warning where the
// client's cautions rule a practice out) and the habit plan. Every change is saved at once.
class PlanTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanTab)

public:
    PlanTab(AppContext& ctx, QString id, YogaData::Ptr yoga, HabitData habits, QWidget* parent = nullptr);

    // The choice dialogs; each changes the plan only when something is picked.
    ChoiceDialog* addPose();
    ChoiceDialog* addRoutine();
    ChoiceDialog* addBreath();
    ChoiceDialog* addHabit();
    // Plays the yoga class plan; nothing when none of its poses is known.
    void play();
    void playBreath(int index);
    // Opens the habit dialog on a habit of the plan; its answer replaces it.
    HabitDialog* editHabitAt(int index);

    // The item editors, by position.
    void changeHold(int index, int delta);
    void changeLength(int index, int delta);
    void movePoseUp(int index);
    void removePose(int index);
    void removeBreath(int index);
    void removeHabit(int index);

    // What is drawn, for tests and snapshots.
    bool showsGatePanel() const { return m_gatePanel != nullptr; }
    QString gatePanelText() const;
    QLineEdit* planNameField() const { return m_planName; }
    QPushButton* playButton() const { return m_play; }
    QStringList poseTitles() const { return m_poseTitles; }
    QStringList poseLines() const { return m_poseLines; }
    QStringList breathTitles() const { return m_breathTitles; }
    QStringList breathLines() const { return m_breathLines; }
    QList<bool> breathWarned() const { return m_breathWarned; }
    QStringList habitTitles() const { return m_habitTitles; }
    // The icon buttons of a pose or practice card by tooltip text ("Shorter", "Longer", "Move up", "Remove",
    // "Play"), in card order; null where a card has none.
    QList<QToolButton*> poseButtons(const char* tooltip) const;
    QList<QToolButton*> breathButtons(const char* tooltip) const;

private:
    void refresh();
    void changed(Client client, const QString& said = {});
    void appendBreath(const QString& key);
    QWidget* poseRow(const Client& c, int index, QWidget* parent);
    QWidget* breathRow(const Client& c, int index, bool gateCaution, QWidget* parent);
    QWidget* habitRow(const Json& habit, int index, QWidget* parent);
    std::optional<Client> client() const;

    AppContext& m_ctx;
    ClientStore& m_store;
    QString m_id;
    YogaData::Ptr m_yoga;
    HabitData m_habits;
    ScrollPage* m_page;
    QVBoxLayout* m_gateSlot;
    SectionCard* m_yogaCard;
    QVBoxLayout* m_yogaButtonsSlot;
    QLineEdit* m_planName;
    QVBoxLayout* m_posesSlot;
    SectionCard* m_breathCard;
    QVBoxLayout* m_breathSlot = nullptr;
    SectionCard* m_habitCard;
    QVBoxLayout* m_habitSlot = nullptr;
    QWidget* m_gatePanel = nullptr;
    TextLabel* m_gateText = nullptr;
    QPushButton* m_play = nullptr;
    QStringList m_poseTitles, m_poseLines, m_breathTitles, m_breathLines, m_habitTitles;
    QList<bool> m_breathWarned;
    QList<QList<QToolButton*>> m_poseButtons, m_breathButtons;
};
