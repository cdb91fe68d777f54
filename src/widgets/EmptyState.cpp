/*
 * Stacks an accent icon over muted text in one column and keeps the text label, so setText() can
 * change the words later.
 */
#include "widgets/EmptyState.h"

#include "widgets/Common.h"
#include "widgets/GlowIcon.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QVBoxLayout>

EmptyState::EmptyState(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(10);
    const QColor accent = argb(hud::Accent);
    // Aligned, the icon keeps its preferred width in the middle; the text below gets the full
    // width and centres its lines inside it.
    column->addWidget(new GlowIcon(icon, withAlpha(accent, 0.7), 40, withAlpha(accent, 0.6), 16, this), 0,
                      Qt::AlignHCenter);
    m_text = new TextLabel(text, hudTheme().text.bodyMedium, this);
    m_text->setColor(QColor::fromRgba(hudTheme().palette.muted));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_text);
}

void EmptyState::setText(const QString& text)
{
    m_text->setText(text);
}
