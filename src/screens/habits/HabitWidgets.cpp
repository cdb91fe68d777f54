/*
 * Supplies the shared building blocks of the habits screens: page lists, label styles, icon rows,
 * messages and two controls for choosing one value. The free functions take colours and text
 * styles from the HUD theme when called, so a widget keeps the look it was built with. Messages
 * and sheets go through the page host in `AppContext`, and without a host they are skipped.
 * `Segmented` and `ChipChoice` keep the chosen value as a string next to an exclusive button
 * group; a click stores the new value first and then emits `chosen`, so a handler that calls
 * `value()` reads the new one.
 */
#include "screens/habits/HabitWidgets.h"

#include "context/AppContext.h"
#include "engine/habits/HabitData.h"
#include "i18n/I18n.h"
#include "platform/PracticeCues.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace habitui {

PageList* makePage(QWidget* parent)
{
    auto* page = new PageList({}, 12, parent);
    if (QLayout* column = page->widget()->layout())
        column->setContentsMargins(16, 14, 16, 32);
    return page;
}

void setPageChildren(PageList* page, const QList<QWidget*>& children, int maxWidth)
{
    // The limit is set before the page receives the children, so they are first laid out at their
    // final width.
    for (QWidget* child : children)
        child->setMaximumWidth(maxWidth);
    page->setChildren(children);
}

QWidget* stepLines(const QStringList& items, const QString& iconName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Callers without an icon of their own, such as the slip steps, pass an empty name and get the
    // chevron.
    const QString name = iconName.isEmpty() ? QStringLiteral("chevron_right") : iconName;
    for (const QString& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* mark = new QLabel(box);
        mark->setPixmap(iconPixmap(name, argb(hud::Accent), 18, box->devicePixelRatioF()));
        mark->setFixedSize(18, 18);
        // Top alignment keeps the mark beside the first line when the text wraps; the stretch of 1
        // below gives the text all the width the mark leaves.
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(smallLabel(t(item), box), 1);
        column->addLayout(row);
    }
    return box;
}

QLabel* kindIcon(bool isBreak, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(isBreak ? iconPixmap(QStringLiteral("block"), argb(hud::Warning), 24, l->devicePixelRatioF())
                         : iconPixmap(QStringLiteral("add_task"), argb(hud::Accent), 24, l->devicePixelRatioF()));
    l->setFixedSize(24, 24);
    return l;
}

TextLabel* label(const QString& text, const HudTextStyle& style, QWidget* parent)
{
    return new TextLabel(text, style, parent);
}

HudTextStyle boldStyle()
{
    // This is a copy, so the new size and weight do not reach the theme's own `titleSmall`.
    HudTextStyle s = hudTheme().text.titleSmall;
    s.size = 15;
    s.weight = 700;
    return s;
}

QColor smallColor()
{
    // The normal text colour at 80 % opacity; `smallLabel` uses it too, so painted and widget
    // texts match.
    return withAlpha(QColor::fromRgba(hudTheme().palette.onSurface), 0.8);
}

TextLabel* boldLabel(const QString& text, QWidget* parent)
{
    return new TextLabel(text, boldStyle(), parent);
}

TextLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* l = new TextLabel(text, hudTheme().text.bodySmall, parent);
    l->setColor(smallColor());
    return l;
}

TextLabel* disclaimer(const QString& text, QWidget* parent)
{
    auto* l = new TextLabel(text, hudTheme().text.bodySmall, parent);
    // The italic is added to the font the label already has, which keeps the size the style gave
    // it.
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    l->setColor(QColor::fromRgba(hudTheme().palette.muted));
    return l;
}

void celebrate(AppContext& ctx)
{
    // Cues and pages are checked separately: if one is absent, the other still responds.
    if (ctx.cues)
        ctx.cues->haptic(PracticeCues::Haptic::Medium);
    if (ctx.pages)
        ctx.pages->showMessage(t("Well done! Celebrate this small win."), 2000);
}

void tellSaved(AppContext& ctx, QCoro::Task<bool> save, const char* savedText)
{
    PageHost* host = ctx.pages;
    // Without a host the result of the save goes untold. Otherwise `savedText` is held as a bare
    // pointer until the save ends, so it must live that long, as a string literal does; it is
    // translated when shown.
    if (!host)
        return;
    // Tied to the host, which outlives the sheet or page that started the change.
    QCoro::connect(std::move(save), host, [host, savedText](bool saved) {
        if (!saved)
            host->showMessage(t("Could not save"));
        else if (savedText)
            host->showMessage(t(savedText));
    });
}

BottomSheet* showSlipHelp(AppContext& ctx, const HabitData& data)
{
    // Callers must expect null here: without a page host there is no sheet.
    if (!ctx.pages)
        return nullptr;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("slipHelp"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(label(t("A slip is not failure"), hudTheme().text.titleLarge, content));
    column->addWidget(stepLines(data.slipSteps(), {}, content));
    auto* back = new QPushButton(t("Back"), content);
    back->setObjectName(QStringLiteral("slipBack"));
    setHudRole(back, HudRole::Text);
    column->addWidget(back, 0, Qt::AlignRight);
    BottomSheet* sheet = ctx.pages->showSheet(content);
    // Connected last because the handler needs the sheet that `showSheet` returns. With the sheet
    // as context, the connection ends when the sheet is destroyed.
    QObject::connect(back, &QPushButton::clicked, sheet, [sheet] { sheet->finish(QVariant()); });
    return sheet;
}

// ---------------------------------------------------------------------------------------------------------

Segmented::Segmented(const std::vector<Part>& parts, const QString& value, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
    , m_value(value)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0); // joined segments share their borders
    m_group->setExclusive(true);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        // A segment shortens its label where the row is narrow, as a chip does.
        QPushButton* b = makeChip(part.label, true, this);
        setHudRole(b, HudRole::Segment);
        // A single part must be tested first, as its index 0 would also match `First`. Three parts
        // give First, Middle, Last; two give First, Last.
        setSegmentPlace(b, parts.size() == 1       ? SegmentPlace::Only
                           : i == 0                ? SegmentPlace::First
                           : i + 1 == parts.size() ? SegmentPlace::Last
                                                   : SegmentPlace::Middle);
        // An entry is added even for a part without an icon, so that `m_icons[i]` belongs to
        // `m_buttons[i]` in `fitIcons`.
        m_icons.push_back(part.icon.isEmpty() ? QIcon()
                                              : icon(part.icon, QColor::fromRgba(hudTheme().palette.onSurface), 18));
        b->setIcon(m_icons.back());
        b->setIconSize(QSize(18, 18));
        if (!part.tooltip.isEmpty()) {
            b->setToolTip(part.tooltip);
            // The label may be a bare sign such as "+", so a screen reader is given the tooltip's
            // words instead.
            b->setAccessibleName(part.tooltip);
        }
        b->setChecked(part.value == value);
        m_group->addButton(b);
        row->addWidget(b);
        const QString v = part.value;
        connect(b, &QPushButton::clicked, this, [this, v] {
            // Clicking the checked segment leaves it checked but still emits `clicked`; this keeps
            // `chosen` for real changes.
            if (v == m_value)
                return;
            m_value = v;
            Q_EMIT chosen(v);
        });
        m_buttons.emplace_back(part.value, b);
    }
    a11y::setChoiceGroup(m_group->buttons());
    row->addStretch(1);
}

void Segmented::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitIcons();
}

// Decides for the whole row at once, so segments never show icons on one side and none on the
// other.
void Segmented::fitIcons()
{
    // A long word keeps all its letters in a narrow row by giving up the icons beside it.
    int needed = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton* b = m_buttons[i].second;
        needed += b->sizeHint().width();
        // A hidden icon is missing from the size hint, so its width and a gap of 4 are added back.
        // The sum then means "with icons" in both states: three segments of 80 without their 18
        // wide icons need 240 + 3 × 22 = 306, so at width 300 the icons stay hidden.
        if (b->icon().isNull() && !m_icons[i].isNull())
            needed += b->iconSize().width() + 4;
    }
    const bool shown = needed <= width();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton* b = m_buttons[i].second;
        // True when the present state differs from the wanted one, so a resize that changes
        // nothing leaves the buttons alone. Parts without an icon are skipped.
        if (b->icon().isNull() == shown && !m_icons[i].isNull())
            b->setIcon(shown ? m_icons[i] : QIcon());
    }
}

// Does not emit `chosen`, since `setChecked` does not cause `clicked`. The value should belong to
// one of the parts, because an exclusive group keeps its checked button checked until another
// takes over.
void Segmented::setValue(const QString& value)
{
    m_value = value;
    for (auto& [v, b] : m_buttons)
        b->setChecked(v == value);
}

QPushButton* Segmented::button(const QString& value) const
{
    for (const auto& [v, b] : m_buttons)
        if (v == value)
            return b;
    return nullptr;
}

ChipChoice::ChipChoice(const QStringList& values, const QString& value, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
{
    auto* flow = new FlowLayout(this, 8, 8);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const QString& v : values) {
        QPushButton* chip = makeChip(t(v), true, this);
        chip->setChecked(v == value);
        group->addButton(chip);
        flow->addWidget(chip);
        // The untranslated value is stored and emitted; the translation is just the chip's label.
        // Unlike `Segmented`, a click on the chip already chosen emits `chosen` again.
        connect(chip, &QPushButton::clicked, this, [this, v] {
            m_value = v;
            Q_EMIT chosen(v);
        });
        m_chips.append({v, chip});
    }
    a11y::setChoiceGroup(group->buttons());
}

// Looks up by the untranslated value and gives null when no chip has it.
QPushButton* ChipChoice::chip(const QString& value) const
{
    for (const auto& [v, c] : m_chips)
        if (v == value)
            return c;
    return nullptr;
}

} // namespace habitui
