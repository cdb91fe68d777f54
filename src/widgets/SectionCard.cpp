/*
 * Builds a panel from nested layouts: a heading row over a body layout, with a slot at the row's
 * end for a trailing widget. The constructor sets up the empty frame and then fills it through the
 * public setters, so a first value and a later change take the same path. The setters for the
 * child and the trailing widget delete the old one and put the new one in its layout.
 */
#include "widgets/SectionCard.h"

#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The small glowing bar that opens a section's heading.
DecoratedBox* accentBar(QWidget* parent)
{
    auto* bar = new DecoratedBox(parent);
    BoxDecoration d;
    d.gradientFrom = argb(hud::Accent);
    d.gradientTo = QColor::fromRgba(hudTheme().palette.secondary);
    d.gradientStart = {0, 0};
    d.gradientEnd = {0, 1};
    d.radius = 2;
    d.shadows = neonGlow(argb(hud::Accent), 0.5);
    bar->setDecoration(d);
    bar->setFixedSize(4, 18);
    return bar;
}

} // namespace

SectionCard::SectionCard(const QString& title, QWidget* child, QWidget* trailing, const QString& icon, QWidget* parent)
    : HudPanel(0.35, std::nullopt, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    m_head = new QHBoxLayout;
    m_head->setContentsMargins(0, 0, 0, 0);
    m_head->setSpacing(0);
    m_head->addWidget(accentBar(this), 0, Qt::AlignVCenter);
    m_head->addSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    m_head->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Item 3 of the row, after the bar (0), a gap (1) and the icon (2). setIcon finds it by that
    // index, so an item put in before it would shift it.
    m_head->addSpacing(8);
    HudTextStyle style = hudTheme().text.titleMedium;
    style.weight = 800;
    style.letterSpacing = 1.1;
    style.size = 14;
    m_title = new TextLabel({}, style, this);
    m_title->setMaxLines(2);
    m_head->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailingSlot = new QHBoxLayout;
    m_trailingSlot->setContentsMargins(8, 0, 0, 0);
    m_head->addLayout(m_trailingSlot);
    column->addLayout(m_head);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);

    setTitle(title);
    setIcon(icon);
    setChild(child);
    setTrailing(trailing);
}

void SectionCard::setTitle(const QString& title)
{
    m_title->setText(upperKeepingUnits(title));
}

QString SectionCard::title() const
{
    return m_title->text();
}

void SectionCard::setIcon(const QString& icon)
{
    const bool has = !icon.isEmpty();
    m_icon->setVisible(has);
    // The gap after the icon goes with it.
    if (auto* gap = m_head->itemAt(3)->spacerItem())
        gap->changeSize(has ? 8 : 0, 0);
    if (has)
        m_icon->setPixmap(iconPixmap(icon, argb(hud::Accent), 18, devicePixelRatioF()));
    // A spacer resized in place does not tell its layout, which would keep the old gap in its
    // cached sizes.
    m_head->invalidate();
}

void SectionCard::setChild(QWidget* child)
{
    // Without this check a widget given twice would be deleted while still in use.
    if (child == m_child)
        return;
    // Deletion waits for the event loop, so a signal handler of the old child may call this. Null
    // just empties the body.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_body->addWidget(child);
}

void SectionCard::setTrailing(QWidget* trailing)
{
    if (trailing == m_trailing)
        return;
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing)
        m_trailingSlot->addWidget(trailing, 0, Qt::AlignVCenter);
}
