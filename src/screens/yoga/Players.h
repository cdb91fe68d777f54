#pragma once

#include "engine/yoga/PracticeSteps.h"
#include "utils/Json.h"
#include "widgets/Page.h"

#include <QList>
#include <memory>

struct AppContext;
class BreathCircle;
class BreathSession;
class LinearProgress;
class MeditationSession;
class PracticeSession;
class PracticeRing;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TextLabel;
class YogaSession;

// What the three player pages share: the app bar with the cue switch, the finished view, the Pause / Resume
// button and the one recorded session (at the finish, or when the page goes away in any way).
class PlayerPage : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlayerPage)

public:
    ~PlayerPage() override;

    PracticeSession& session() const { return *m_session; }
    QToolButton* cueSwitch() const { return m_cueSwitch; }
    QPushButton* pauseButton() const { return m_pause; }
    bool showsDoneView() const;
    // The cue switch's icon: a sound icon where the cues are only heard, else a vibration icon.
    QString cueIcon(bool on) const;

protected:
    PlayerPage(AppContext& ctx, std::unique_ptr<PracticeSession> session, QWidget* parent);
    // Builds the content once the subclass is ready, and starts the practice.
    void setUp(QWidget* content);
    QPushButton* makePauseButton(QWidget* parent);
    QPushButton* makeStopButton(bool outlined, QWidget* parent);
    // Draws the moment: called on every change of the runner and on a language change.
    virtual void refreshContent() = 0;
    virtual void retranslateContent() = 0;

private:
    void refresh();
    void retranslate();
    QWidget* buildDoneView();

    std::unique_ptr<PracticeSession> m_session;
    bool m_cuesHeard = false;
    QStackedWidget* m_stack = nullptr;
    QToolButton* m_cueSwitch = nullptr;
    QPushButton* m_pause = nullptr;
    TextLabel* m_doneHeading = nullptr;
    TextLabel* m_doneText = nullptr;
    TextLabel* m_donePractised = nullptr;
    QPushButton* m_doneBack = nullptr;
    QList<QPushButton*> m_stops;
};

// Plays a breathing timeline with the breathing circle.
class BreathPlayer final : public PlayerPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreathPlayer)

public:
    BreathPlayer(AppContext& ctx, Json breath, QList<PracticeStep> steps, QWidget* parent = nullptr);
    BreathSession& breath() const;
    BreathCircle* circle() const { return m_circle; }
    LinearProgress* progress() const { return m_progress; }

protected:
    void refreshContent() override;
    void retranslateContent() override;

private:
    BreathCircle* m_circle = nullptr;
    LinearProgress* m_progress = nullptr;
    TextLabel* m_time = nullptr;
    TextLabel* m_warning = nullptr;
};

// Plays a routine pose by pose, with Previous and Next.
class YogaPlayer final : public PlayerPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YogaPlayer)

public:
    YogaPlayer(AppContext& ctx, Json routine, QList<PracticeStep> steps, QString note, QWidget* parent = nullptr);
    YogaSession& yoga() const;
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    TextLabel* heading() const { return m_heading; }

protected:
    void refreshContent() override;
    void retranslateContent() override;

private:
    void rebuildPose();

    TextLabel* m_note = nullptr;
    QWidget* m_noteBox = nullptr;
    TextLabel* m_stepLine = nullptr;
    int m_saidStep = -1; // the step last announced
    TextLabel* m_heading = nullptr;
    TextLabel* m_nextLine = nullptr;
    TextLabel* m_sanskrit = nullptr;
    PracticeRing* m_ring = nullptr;
    QVBoxLayout* m_poseSlot = nullptr;
    QWidget* m_poseView = nullptr;
    const Json* m_poseShown = nullptr;
    LinearProgress* m_progress = nullptr;
    TextLabel* m_time = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
};

// Counts down a silent meditation, with a soft cue at every bell.
class MeditationPlayer final : public PlayerPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeditationPlayer)

public:
    MeditationPlayer(AppContext& ctx, Json meditation, int minutes, int bell, QWidget* parent = nullptr);
    MeditationSession& meditation() const;
    PracticeRing* ring() const { return m_ring; }

protected:
    void refreshContent() override;
    void retranslateContent() override;

private:
    PracticeRing* m_ring = nullptr;
    QWidget* m_how = nullptr;
    QVBoxLayout* m_howSlot = nullptr;
    TextLabel* m_bell = nullptr;
};
