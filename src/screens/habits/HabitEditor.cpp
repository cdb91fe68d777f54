/*
 * A form for creating a habit or editing one, shown in a bottom sheet. The constructor fills the
 * fields from editorStart, and an empty optional means a new habit, which leaves out the restart
 * box and the delete button. values gathers the fields, and save turns them into a record,
 * finishes the sheet and writes to the habit store. The labels of two fields depend on the chosen
 * kind, and relabel keeps them in step.
 */
#include "screens/habits/HabitEditor.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "screens/habits/HabitWidgets.h"
#include "store/HabitStore.h"
#include "widgets/BottomSheet.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"
#include "widgets/WrapCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

HabitEditor::HabitEditor(AppContext& ctx, HabitData doc, std::optional<Habit> habit, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_data(std::move(doc))
    , m_habit(std::move(habit))
{
    setObjectName(QStringLiteral("habitEditor"));
    // Works on the members, because doc and habit have already been moved from.
    const EditorValues start = editorStart(m_data, m_habit ? &*m_habit : nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    column->addWidget(habitui::label(m_habit ? t("Edit habit") : t("New habit"), hudTheme().text.titleLarge, this));
    // Any starting kind other than "break" selects "build", so one of the two segments is always
    // chosen at the start.
    m_kind = new habitui::Segmented({{QStringLiteral("build"), t("Build"), QStringLiteral("add_task"), {}},
                                     {QStringLiteral("break"), t("Break"), QStringLiteral("block"), {}}},
                                    start.kind == QLatin1String("break") ? start.kind : QStringLiteral("build"), this);
    column->addWidget(m_kind);

    // Adds a label and a line edit to the column. A label whose text depends on the kind is handed
    // out through labelOut and stays blank until relabel fills it; the name's label never varies
    // and is set at once.
    auto field = [&](const QString& text, TextLabel** labelOut) {
        auto* l = new TextLabel(QString(), hudTheme().text.labelMedium, this);
        l->setColor(QColor::fromRgba(hudTheme().palette.muted));
        column->addWidget(l);
        auto* edit = new QLineEdit(text, this);
        column->addWidget(edit);
        if (labelOut)
            *labelOut = l;
        return std::pair{l, edit};
    };
    auto [nameLabel, nameEdit] = field(start.name, nullptr);
    nameLabel->setText(t("Habit"));
    m_name = nameEdit;
    m_name->setAccessibleName(t("Habit"));
    m_cue = field(start.cue, &m_cueLabel).second;
    m_tiny = field(start.tiny, &m_tinyLabel).second;

    column->addWidget(habitui::boldLabel(t("Area"), this));
    m_area = new habitui::ChipChoice(m_data.areas(), start.area, this);
    column->addWidget(m_area);
    column->addWidget(habitui::boldLabel(t("When"), this));
    m_time = new habitui::ChipChoice(m_data.times(), start.time, this);
    column->addWidget(m_time);

    // Only an existing habit has a challenge to restart. For a new one there is no box, so values
    // tests the pointer before reading it.
    if (m_habit) {
        m_restart = new WrapCheckBox(t("Restart the 66-day challenge today"), this);
        column->addWidget(m_restart);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_back = new QPushButton(t("Back"), this);
    setHudRole(m_back, HudRole::Text);
    buttons->addWidget(m_back);
    if (m_habit) {
        m_delete = new QPushButton(t("Delete"), this);
        setHudRole(m_delete, HudRole::Danger);
        buttons->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, &HabitEditor::remove);
    }
    buttons->addStretch(1);
    m_save = new QPushButton(t("Save"), this);
    m_save->setObjectName(QStringLiteral("editorSave"));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_kind, &habitui::Segmented::chosen, this, &HabitEditor::relabel);
    // Back finishes with an empty QVariant, while saving and deleting pass a word, so the three
    // outcomes stay distinct.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (BottomSheet* s = sheet())
            s->finish(QVariant());
    });
    connect(m_save, &QPushButton::clicked, this, &HabitEditor::save);
    // Must come after both fields exist, since it reads the kind and writes to their labels and
    // accessible names.
    relabel();
}

// Returns null without building an editor when there is no page host to show it.
BottomSheet* HabitEditor::open(AppContext& ctx, const HabitData& doc, std::optional<Habit> habit)
{
    if (!ctx.pages)
        return nullptr;
    return ctx.pages->showSheet(new HabitEditor(ctx, doc, std::move(habit)));
}

QString HabitEditor::cueLabel() const
{
    return m_cueLabel->text();
}

QString HabitEditor::tinyLabel() const
{
    return m_tinyLabel->text();
}

// Reads the widgets as they stand, with the text untrimmed. restart is false for a new habit.
EditorValues HabitEditor::values() const
{
    EditorValues v;
    v.name = m_name->text();
    v.cue = m_cue->text();
    v.tiny = m_tiny->text();
    v.area = m_area->value();
    v.kind = m_kind->value();
    v.time = m_time->value();
    v.restart = m_restart && m_restart->isChecked();
    return v;
}

void HabitEditor::relabel()
{
    // Only the labels follow the kind; what was typed stays.
    const bool isBreak = m_kind->value() == QLatin1String("break");
    m_cueLabel->setText(isBreak ? t("When does it happen? (the trigger)")
                                : t("Something you already do, e.g. I wake up"));
    m_tinyLabel->setText(isBreak ? t("What will you do instead?") : t("The 2-minute version"));
    // A field is named by the label over it.
    m_cue->setAccessibleName(m_cueLabel->text());
    m_tiny->setAccessibleName(m_tinyLabel->text());
}

// Searches upwards at the time of the click, because the editor is created without a parent and is
// in no sheet while it is being constructed. The result is null outside a sheet, so callers check
// it and carry on without one.
BottomSheet* HabitEditor::sheet() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<BottomSheet*>(w))
            return s;
    return nullptr;
}

void HabitEditor::save()
{
    const EditorValues v = values();
    // Values that cannot be saved leave the sheet open with everything typed still in place.
    if (!editorCanSave(v))
        return;
    const Habit* existing = m_habit ? &*m_habit : nullptr;
    // A new id is requested only for a new habit; an existing one passes an empty string along
    // with the old record. The date comes from the context's clock, not straight from the system.
    const Habit record =
        editorSave(v, existing, existing ? QString() : m_ctx.habits->newId(), m_ctx.clock->now().date());
    if (BottomSheet* s = sheet())
        s->finish(QStringLiteral("save"));
    habitui::tellSaved(m_ctx, m_ctx.habits->upsert(record));
}

void HabitEditor::remove()
{
    // The delete button exists only for an existing habit, but the check is still needed because
    // the id is read from the optional below.
    if (!m_habit)
        return;
    if (BottomSheet* s = sheet())
        s->finish(QStringLiteral("delete"));
    habitui::tellSaved(m_ctx, m_ctx.habits->remove(m_habit->id()));
}
