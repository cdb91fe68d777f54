/*
 * Keeps the current glow and tint, since hudPanel() builds the decoration from both and a change
 * to either rebuilds it whole.
 */
#include "widgets/HudPanel.h"

HudPanel::HudPanel(qreal glow, std::optional<QColor> tint, QWidget* parent)
    : DecoratedBox(parent)
    , m_glow(glow)
    , m_tint(std::move(tint))
{
    setDecoration(hudPanel(m_glow, m_tint));
}

void HudPanel::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    setDecoration(hudPanel(m_glow, m_tint));
}

void HudPanel::setGlow(qreal glow)
{
    m_glow = glow;
    setDecoration(hudPanel(m_glow, m_tint));
}
