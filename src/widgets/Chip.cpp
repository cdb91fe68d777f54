#include "widgets/Chip.h"

#include "widgets/Theme.h"

#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace {

// The room the label has in a button of the option's size.
int labelRoom(const QPushButton* b, const QStyleOptionButton& opt)
{
    int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    if (!opt.icon.isNull())
        room -= opt.iconSize.width() + 4;
    return std::max(0, room);
}

} // namespace

Chip::Chip(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setHudRole(this, HudRole::Chip);
    // A push button never shrinks below its text; a chip may, down to its minimum size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString Chip::shownText() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString flat = QString(text()).replace(QLatin1String("&&"), QLatin1String("&"));
    if (fontMetrics().horizontalAdvance(flat) <= labelRoom(this, opt))
        return text();
    return fontMetrics().elidedText(flat, Qt::ElideRight, labelRoom(this, opt));
}

QSize Chip::minimumSizeHint() const
{
    // Wide enough for the icon and a few letters; the label shortens before the chip grows its row. The room
    // around the label is what the full size hint holds beyond the label itself, whatever size the chip has now.
    const QSize full = QPushButton::sizeHint();
    const QString flat = QString(text()).replace(QLatin1String("&&"), QLatin1String("&"));
    const int chrome = full.width() - fontMetrics().horizontalAdvance(flat);
    return QSize(std::min(full.width(), chrome + fontMetrics().horizontalAdvance(QStringLiteral("Mm…"))),
                 full.height());
}

void Chip::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = shownText();
    p.drawControl(QStyle::CE_PushButton, opt);
}

bool Chip::event(QEvent* event)
{
    // A shortened label shows the whole of it as tooltip, unless the chip has a tooltip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           QString(text()).replace(QLatin1String("&&"), QLatin1String("&")), this);
        return true;
    }
    return QPushButton::event(event);
}
