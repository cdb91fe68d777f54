/*
 * Builds a tile as one column: a row with the icon box and label, then the value, then a smaller
 * line, with spare height left at the bottom. The constructor creates the widgets first and then
 * calls setLabel, setSub and restyle, which also serve later changes. The colour is held in one
 * field, and restyle() derives from it everything that is tinted.
 */
#include "widgets/StatCard.h"

#include "widgets/Common.h"
#include "widgets/GlowLabel.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString& label, const QString& value, const QString& sub, const QString& icon,
                   const QColor& color, QWidget* parent)
    : HudPanel(0.5, color, parent)
    , m_color(color)
    , m_iconName(icon)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_iconBox = new DecoratedBox(this);
    auto* boxLayout = new QHBoxLayout(m_iconBox);
    // The icon's 16 and a margin of 6 on either side make 28, the size this layout asks for.
    boxLayout->setContentsMargins(6, 6, 6, 6);
    m_icon = new QLabel(m_iconBox);
    m_icon->setFixedSize(16, 16);
    boxLayout->addWidget(m_icon);
    top->addWidget(m_iconBox, 0, Qt::AlignVCenter);
    HudTextStyle labelStyle = hudTheme().text.labelMedium;
    labelStyle.size = 11;
    labelStyle.letterSpacing = 1.1;
    m_label = new TextLabel({}, labelStyle, this);
    // A long label takes a second line rather than losing its end to "…".
    m_label->setMaxLines(2);
    m_label->setWholeWords(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // setLabel measures its line height with this font, so it must be set before the first call
    // below.
    m_labelFont = labelStyle.font();
    top->addWidget(m_label, 1, Qt::AlignVCenter);
    // As tall with or without its icon, so the values of tiles side by side stand on one line.
    top->addStrut(m_iconBox->sizeHint().height());
    column->addLayout(top);

    column->addSpacing(10);
    // The figure takes its colour from the palette, not from the tile: setColor leaves it alone.
    m_value = new GlowLabel(value, glowText(QColor::fromRgba(hudTheme().palette.onSurface)), this);
    column->addWidget(m_value);

    column->addSpacing(2);
    m_sub = new TextLabel({}, hudTheme().text.bodySmall, this);
    m_sub->setColor(QColor::fromRgba(hudTheme().palette.muted));
    m_sub->setMaxLines(2);
    column->addWidget(m_sub);
    // Takes up the extra height when the tile is stretched, so the content stays at the top.
    column->addStretch(1);

    setLabel(label);
    setSub(sub);
    restyle();
}

void StatCard::setLabel(const QString& label)
{
    // The line height is measured on the text as shown, not as passed in. A line of 14 would
    // reserve 28.
    const QString shown = upperKeepingUnits(label);
    m_label->setText(shown);
    // Room for both lines whether the label needs them or not, so the values of tiles side by side stay on one
    // line.
    m_label->setMinimumHeight(2 * lineHeightFor(m_labelFont, shown));
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::setSub(const QString& sub)
{
    m_sub->setText(sub);
    // A hidden label takes no room in the column, so an empty text leaves no blank line.
    m_sub->setVisible(!sub.isEmpty());
}

void StatCard::setColor(const QColor& color)
{
    m_color = color;
    restyle();
}

// Needs the icon box and icon to exist. The pixmap is drawn in the tile's colour, so a new colour
// means making it again.
void StatCard::restyle()
{
    setTint(m_color);
    BoxDecoration d;
    d.fill = withAlpha(m_color, 0.14);
    d.radius = 8;
    d.border = withAlpha(m_color, 0.45);
    d.borderWidth = 1;
    d.shadows = neonGlow(m_color, 0.45);
    m_iconBox->setDecoration(d);
    m_iconBox->setVisible(!m_iconName.isEmpty());
    if (!m_iconName.isEmpty())
        m_icon->setPixmap(iconPixmap(m_iconName, m_color, 16, devicePixelRatioF()));
}
