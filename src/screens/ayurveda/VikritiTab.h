#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class TextLabel;

// The second sub-tab: how often each sign of the current state occurred over two weeks, scored against the
// saved constitution, with the day's result saved into a short history. The answers live in AyurStore.
class VikritiTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VikritiTab)

public:
    VikritiTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);

    // The saved constitution's primary doshas, read again each time the tab is shown.
    const std::optional<QStringList>& savedPrimary() const { return m_primary; }
    // Chooses a frequency for a sign; choosing the chosen one again clears the answer.
    void choose(const QString& signId, qint64 value);
    // "Save today's result".
    void saveToday();

    TextLabel* countLabel() const { return m_count; }
    TextLabel* prakritiLine() const { return m_prakritiLine; }
    // The signs in the order shown, and the segments of the sign at `index`.
    QStringList shownSigns() const;
    QList<ayurui::WrapChip*> segments(int index) const;
    QWidget* resultView() const;
    QPushButton* saveButton() const { return m_save; }
    QWidget* historyView() const;
    // Each saved check's row: its date line and the three dosha columns.
    QList<QList<TextLabel*>> historyRows() const { return m_historyRows; }

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void readPrimary();
    QWidget* resultOf(const Json& result);
    QWidget* historyOf();

    std::optional<QStringList> m_primary;
    struct SignRow
    {
        QString id;
        std::vector<std::pair<qint64, ayurui::WrapChip*>> segments;
    };
    std::vector<SignRow> m_signs;
    TextLabel* m_count = nullptr;
    TextLabel* m_prakritiLine = nullptr;
    ayurui::Slot* m_result = nullptr;
    ayurui::Slot* m_history = nullptr;
    QPushButton* m_save = nullptr;
    QString m_resultLine; // the complete result in a line, else ""
    QString m_saidLine;   // the line last said (or shown when the tab was built)
    QList<QList<TextLabel*>> m_historyRows;
};
