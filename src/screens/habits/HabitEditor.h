#pragma once

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"
#include "engine/habits/HabitViews.h"

#include <QWidget>
#include <optional>

class BottomSheet;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TextLabel;
struct AppContext;

namespace habitui {
class ChipChoice;
class Segmented;
} // namespace habitui

// The sheet that makes a habit of the user's own or changes one: kind, name, cue, tiny version, area and
// time; for an existing habit also a restart of its challenge and "Delete".
class HabitEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitEditor)

public:
    HabitEditor(AppContext& ctx, HabitData doc, std::optional<Habit> habit, QWidget* parent = nullptr);

    // Opens the editor in a sheet; a "Save" or "Delete" is handed to the store as the sheet closes.
    static BottomSheet* open(AppContext& ctx, const HabitData& doc, std::optional<Habit> habit);

    EditorValues values() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* cueField() const { return m_cue; }
    QLineEdit* tinyField() const { return m_tiny; }
    habitui::Segmented* kindChoice() const { return m_kind; }
    habitui::ChipChoice* areaChoice() const { return m_area; }
    habitui::ChipChoice* timeChoice() const { return m_time; }
    QCheckBox* restartBox() const { return m_restart; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* backButton() const { return m_back; }
    QString cueLabel() const;
    QString tinyLabel() const;

private:
    void relabel();
    void save();
    void remove();
    BottomSheet* sheet() const;

    AppContext& m_ctx;
    HabitData m_data;
    std::optional<Habit> m_habit;
    habitui::Segmented* m_kind;
    QLineEdit* m_name;
    TextLabel* m_cueLabel;
    QLineEdit* m_cue;
    TextLabel* m_tinyLabel;
    QLineEdit* m_tiny;
    habitui::ChipChoice* m_area;
    habitui::ChipChoice* m_time;
    QCheckBox* m_restart = nullptr;
    QPushButton* m_back;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save;
};
