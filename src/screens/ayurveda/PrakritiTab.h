#pragma once

#include "platform/Preferences.h"
#include "screens/ayurveda/AyurKit.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;
class SectionCard;
class StepQueue;
class TextLabel;

// The result view of the constitution quiz: the type, the share of each dosha, a card per primary dosha,
// today's card and the conditions the constitution tends toward.
class PrakritiResult final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrakritiResult)

public:
    static constexpr int maxProne = 14;

    PrakritiResult(AppContext& ctx, ayurui::AyurSource& source, const Json& result, bool complete,
                   QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    bool showsNote() const { return m_note != nullptr; }
    const QList<ayurui::WrapChip*>& proneChips() const { return m_prone; }

private:
    QString m_title;
    TextLabel* m_note = nullptr;
    QList<ayurui::WrapChip*> m_prone;
};

// The first sub-tab: the constitution quiz, its result and the symptom checker. Each answer is saved at
// once under "ayurveda.answers" and restored when the tab is built; the ticked symptoms are not kept.
class PrakritiTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrakritiTab)

public:
    PrakritiTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);

    // Every answer held, also those kept for questions the document no longer asks.
    const QMap<QString, QString>& answers() const { return m_answers; }
    // Sets a question's answer (tapping the chosen chip again keeps it) and saves them all.
    void answer(const QString& questionId, const QString& dosha);
    void tickSymptom(const QString& symptomId, bool on);

    TextLabel* countLabel() const { return m_count; }
    // The questions below the first frame and the symptom checker are built in the turns after it; each accessor
    // below and every answer or tick finishes that first. True until then.
    bool isBuilding() const { return m_building; }
    // The chips of the question at `index` in document order.
    QList<ayurui::WrapChip*> optionChips(int index) const;
    QList<ayurui::WrapChip*> symptomChips() const;
    PrakritiResult* result() const;
    QWidget* symptomResult() const;
    QList<ayurui::WrapChip*> symptomConditionChips() const;

protected:
    void rebuild() override;

private:
    int rowsInView() const;
    void addQuestion(const Json& question, QWidget* quiz, QVBoxLayout* column, bool hidden);
    void addChecker();
    void place();
    void finishBuild() const;
    void refreshQuiz();
    void refreshSymptoms();
    QWidget* symptomView(const Json& check);

    StepQueue* m_steps;
    bool m_building = false;

    QMap<QString, QString> m_answers;
    QSet<QString> m_ticked;
    std::optional<PrefValue> m_unreadable; // the stored answers as found, until a save has kept them aside
    QString m_saidTitle;                   // the complete result last said (or shown when the tab was built)
    struct QuestionRow
    {
        QString id;
        std::vector<std::pair<QString, ayurui::WrapChip*>> chips; // dosha, chip
        QList<QWidget*> later;                                    // built hidden, shown once the page is
    };
    std::vector<QuestionRow> m_rows;
    std::vector<std::pair<QString, ayurui::WrapChip*>> m_symptoms; // id, chip
    QList<ayurui::WrapChip*> m_conditionChips;
    TextLabel* m_count = nullptr;
    ayurui::Slot* m_result = nullptr;
    ayurui::Slot* m_symptomResult = nullptr;
    SectionCard* m_checker = nullptr;
};
