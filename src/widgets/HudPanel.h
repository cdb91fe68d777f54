#pragma once

#include "widgets/DecoratedBox.h"

#include <QColor>
#include <optional>

// A glowing HUD panel (hudPanel at a glow strength and tint) holding whatever layout is set on it.
class HudPanel : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HudPanel)

public:
    explicit HudPanel(qreal glow = 0.6, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    void setGlow(qreal glow);

private:
    qreal m_glow;
    std::optional<QColor> m_tint;
};
