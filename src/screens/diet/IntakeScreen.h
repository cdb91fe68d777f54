#pragma once

#include "engine/diet/Intake.h"
#include "screens/diet/IntakeLine.h"
#include "screens/diet/NutrientTotals.h"
#include "widgets/RemotePage.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>
#include <vector>

struct PickedFood;
class PageList;
class QToolButton;
class TextLabel;
class VexoFoods;

// "Log what I ate": the foods the selected subject ate on one day. The rows are made from the day's answer
// once per answered date, so edits stay across reloads of the same day; ticking, the 10 g steps and added
// foods change the day totals against the need at once, and "Record this day" posts the ticked rows.
class IntakeScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntakeScreen)

public:
    explicit IntakeScreen(AppContext& ctx, QWidget* parent = nullptr);
    ~IntakeScreen() override;

    // The day shown, "YYYY-MM-DD"; another day loads afresh.
    const QString& day() const;
    void setDay(const QString& day);
    const std::vector<IntakeRow>& rows() const { return m_rows; }
    std::shared_ptr<const VexoFoods> foods() const;
    NutrientTotals* totalsCard() const { return m_totals.data(); }
    QPushButton* recordButton() const { return m_record.data(); }
    // The lines of the foods, made with their controls as they come near the view.
    IntakeRows* rowsBox() const { return m_rowsBox.data(); }

    // What the page's controls do.
    void setOn(int row, bool on);
    void stepDown(int row);
    void stepUp(int row);
    void addFood();
    void addPicked(const PickedFood& picked);
    void pickDay();
    void record();

    // Builds the body for an answer and a food table, as a load does (for tools that draw the page).
    QWidget* bodyFor(const Json& answer, std::shared_ptr<const VexoFoods> foods);

private:
    struct Shared;
    IntakeScreen(AppContext& ctx, std::shared_ptr<Shared> shared, QWidget* parent);
    QWidget* buildBody(const Json& data, RemoteCtl& ctl);
    void seed(const IntakeAnswer& answer);
    void fillBody();
    void wireLine(int index, IntakeLine* line);
    void rowChanged(int row);
    void totalsChanged();
    void recordChanged();
    QString today() const;

    AppContext& m_ctx;
    std::shared_ptr<Shared> m_shared; // the day asked for and the table the last load brought
    std::vector<IntakeRow> m_rows;
    std::optional<QString> m_seeded; // the answer date the rows were made from
    std::optional<IntakeAnswer> m_answer;
    QPointer<RemoteCtl> m_ctl;
    QPointer<PageList> m_list;
    QPointer<IntakeRows> m_rowsBox;
    QPointer<NutrientTotals> m_totals;
    QPointer<QPushButton> m_record;
};
