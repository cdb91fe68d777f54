#include "widgets/Common.h"

#include "i18n/Fmt.h"
#include "widgets/Chip.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QWidget* columnOf(const QList<QWidget*>& items, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : items)
        layout->addWidget(w);
    return box;
}

QColor pctQColor(std::optional<double> percent)
{
    return argb(pctColor(percent));
}

// ---------------------------------------------------------------------------------------------------------

QPushButton* makeChip(const QString& text, bool checkable, QWidget* parent)
{
    auto* chip = new Chip(text, parent);
    chip->setCheckable(checkable);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QToolButton* makeIconButton(const QString& icon, const QString& tooltip, const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QColor c = color.isValid() ? color : QColor::fromRgba(hudTheme().palette.onSurface);
    button->setIcon(::icon(icon, c, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}
