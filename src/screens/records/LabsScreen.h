#pragma once

#include "api/Fields.h"
#include "engine/records/LabReports.h"
#include "widgets/RemotePage.h"

#include <QWidget>
#include <functional>

class ElidedComboBox;
class QPushButton;
class Sparkline;
class TextLabel;

// "Lab reports": the selected subject's latest lab report as the service judged it, what it means for the
// diet, the changes since the report before, each parameter's history, suggested activities and the re-check.
// Its floating button opens the entry of a new report; the page reloads after one was saved.
class LabsScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabsScreen)

public:
    explicit LabsScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The history series the user chose; empty until they choose one. Kept across reloads.
    const QString& chosenSeries() const { return m_chosen; }

    // Posts one of the page's actions (path and the fields after "subject").
    using Act = std::function<void(const QString& path, const Fields& fields)>;
    // The page's body for a read answer, as a load builds it (for tools that draw or time the page), made under
    // the parent it is shown in.
    static QWidget* bodyFor(const records::LabsView& view, const QString& chosen, const Act& act,
                            const std::function<void(const QString&)>& choose, QWidget* parent = nullptr);

private:
    void openEntry();

    AppContext& m_ctx;
    QString m_chosen;
};

// The history card's body: the choice of series, the chart with its normal band and the dates and range.
class LabHistory final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabHistory)

public:
    LabHistory(const QList<records::LabSeriesView>& series, int shown, std::function<void(const QString&)> choose,
               QWidget* parent = nullptr);
    ElidedComboBox* choice() const { return m_choice; }
    Sparkline* chart() const { return m_chart; }
    TextLabel* line() const { return m_line; }

private:
    void show(int index);

    QList<records::LabSeriesView> m_series;
    ElidedComboBox* m_choice;
    Sparkline* m_chart;
    TextLabel* m_line;
};
