/*
 * Builds a two-level guide out of rows that fold open. NutrientGuide makes one GuideRow per group;
 * opening it calls nutrientsOf(), which makes a row for each nutrient of that group, and opening
 * one of those makes its three lists. A body is built at the first opening and then kept, so
 * closing a row only hides it and the rows inside keep their state.
 */
#include "screens/nutrition/NutrientGuide.h"

#include "engine/nutrition/HealthData.h"
#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QColor muted()
{
    return QColor::fromRgba(hudTheme().palette.muted);
}

// A heading such as "⬇ Too little" followed by its items, one "• " line each.
void addList(QVBoxLayout* column, const QString& heading, const QColor& color, const QStringList& items)
{
    // A copy of the theme's style, so the heavier weight applies to this heading alone.
    HudTextStyle style = hudTheme().text.labelLarge;
    style.weight = 700;
    column->addWidget(new TextLabel(heading, style));
    // Fetches the heading back as the last item of the column. The cast holds only because a
    // TextLabel was added just before, so nothing may be added in between.
    static_cast<TextLabel*>(column->itemAt(column->count() - 1)->widget())->setColor(color);
    for (const QString& item : items)
        column->addWidget(new TextLabel(QStringLiteral("• ") + t(item), hudTheme().text.bodyMedium));
}

} // namespace

GuideRow::GuideRow(const QString& title, const HudTextStyle& style, std::function<QWidget*()> makeBody, QWidget* parent)
    : QWidget(parent)
    , m_makeBody(std::move(makeBody))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setFocusPolicy(Qt::StrongFocus);
    // The header is a plain widget, so its clicks and keys are caught in eventFilter(), while the
    // focus policy above lets it take the keyboard focus.
    m_header->installEventFilter(this);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(4, 8, 4, 8);
    m_title = new TextLabel(title, style, m_header);
    m_header->setAccessibleName(title);
    a11y::setRole(m_header, QAccessible::Button);
    a11y::setRingShape(m_header, 10);
    head->addWidget(m_title, 1);
    m_arrow = new QLabel(m_header);
    head->addWidget(m_arrow, 0, Qt::AlignVCenter);
    column->addWidget(m_header);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(16, 0, 0, 8);
    column->addLayout(m_bodySlot);
    // Called although m_open is already false: it sets the first arrow and the accessible state.
    // It needs the header, the arrow and the body slot, so it comes last.
    setOpen(false);
}

QString GuideRow::title() const
{
    return m_title->text();
}

void GuideRow::setOpen(bool open)
{
    m_open = open;
    a11y::setExpanded(m_header, open);
    // The body is made once. Without a maker an empty widget takes its place, so body() is not
    // null after the first opening.
    if (open && !m_body) {
        m_body = m_makeBody ? m_makeBody() : new QWidget;
        m_bodySlot->addWidget(m_body);
    }
    // A row that was never opened has no body to hide.
    if (m_body)
        m_body->setVisible(open);
    m_arrow->setPixmap(iconPixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), muted(), 22,
                                  devicePixelRatioF()));
}

bool GuideRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease) {
            setOpen(!m_open);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Space, Return and Enter do what a click does, as expected of something announced as
            // a button. Other keys fall through to the default handling.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                setOpen(!m_open);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

NutrientGuide::NutrientGuide(const HealthData& reference, QWidget* parent)
    : QWidget(parent)
    , m_data(reference)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QString& group : m_data.groups)
        column->addWidget(
            new GuideRow(t(group), hudTheme().text.titleMedium, [this, group] { return nutrientsOf(group); }));
    outer->addWidget(new SectionCard(t("Nutrient guide"), rows, nullptr, QStringLiteral("menu_book")));
}

QWidget* NutrientGuide::nutrientsOf(const QString& group) const
{
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const HealthData* ref = &m_data;
    // Goes through the document's order, so the nutrients of a group keep their place in it. Keys
    // without an effect entry and those of other groups are skipped.
    for (const QString& key : m_data.order) {
        const NutrientEffect* e = m_data.effect(key);
        if (!e || e->group != group)
            continue;
        // Captures the reference data and the key, and looks the effect up again when the row is
        // opened. The pointer is valid then because the reference outlives the guide.
        column->addWidget(new GuideRow(t(e->label), hudTheme().text.bodyLarge, [ref, key]() -> QWidget* {
            const NutrientEffect* effect = ref->effect(key);
            auto* body = new QWidget;
            auto* lines = new QVBoxLayout(body);
            lines->setContentsMargins(0, 0, 0, 4);
            lines->setSpacing(4);
            // If the key has no entry the body stays empty, and the row still opens.
            if (effect) {
                addList(lines, QStringLiteral("⬇ ") + t("Too little"), argb(hud::Warning), effect->deficiency);
                addList(lines, QStringLiteral("⬆ ") + t("Too much"), argb(hud::Alarm), effect->excess);
                addList(lines, QStringLiteral("🥗 ") + t("Vegetarian sources"), argb(hud::Good), effect->sources);
            }
            return body;
        }));
    }
    return w;
}
