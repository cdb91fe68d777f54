#include "widgets/Chip.h"

#include "widgets/Theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>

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
    return labelAt(width());
}

QString Chip::labelAt(int width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.rect.setWidth(width);
    const int room = labelRoom(this, opt);
    const QFontMetrics fm = fontMetrics();
    const QString flat = QString(text()).replace(QLatin1String("&&"), QLatin1String("&"));
    if (fm.horizontalAdvance(flat) <= room)
        return text();
    if (m_wraps) {
        // The first line takes as many words as fit; the rest must fit the second whole.
        for (qsizetype at = flat.lastIndexOf(QLatin1Char(' ')); at > 0;
             at = flat.lastIndexOf(QLatin1Char(' '), at - 1)) {
            const QString first = flat.left(at);
            if (fm.horizontalAdvance(first) > room)
                continue;
            const QString second = flat.mid(at + 1);
            if (fm.horizontalAdvance(second) <= room)
                return QString(first).replace(QLatin1Char('&'), QLatin1String("&&")) + QLatin1Char('\n') +
                       QString(second).replace(QLatin1Char('&'), QLatin1String("&&"));
            break;
        }
    }
    return fm.elidedText(flat, Qt::ElideRight, room);
}

void Chip::setWraps(bool wraps)
{
    m_wraps = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

int Chip::heightForWidth(int width) const
{
    const int one = sizeHint().height();
    if (!m_wraps || !labelAt(width).contains(QLatin1Char('\n')))
        return one;
    return one + fontMetrics().lineSpacing();
}

QSize Chip::minimumSizeHint() const
{
    // Wide enough for the icon and a few letters; the label shortens before the chip grows its row.
    const QSize full = QPushButton::sizeHint();
    return QSize(std::min(full.width(), leastWidth()), full.height());
}

int Chip::leastWidth() const
{
    // The room around the label is what the full size hint holds beyond the label itself, whatever size the chip
    // has now.
    const QString flat = QString(text()).replace(QLatin1String("&&"), QLatin1String("&"));
    const int chrome = QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(flat);
    return chrome + fontMetrics().horizontalAdvance(QStringLiteral("Mm…"));
}

QSize Chip::sizeHintFor(const QString& label) const
{
    // What QPushButton::sizeHint() measures for its own label (a chip has no menu and is in no button box).
    ensurePolished();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text = label;
    int w = 0;
    int h = 0;
    if (!icon().isNull()) {
        w += opt.iconSize.width() + 4;
        h = opt.iconSize.height();
    }
    const bool empty = label.isEmpty();
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : label);
    if (!empty || w == 0)
        w += text.width();
    if (!empty || h == 0)
        h = std::max(h, text.height());
    opt.rect.setSize(QSize(w, h));
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(w, h), this);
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
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() &&
        shownText().replace(QLatin1Char('\n'), QLatin1Char(' ')) != text()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           QString(text()).replace(QLatin1String("&&"), QLatin1String("&")), this);
        return true;
    }
    return QPushButton::event(event);
}

void Chip::paintAs(QWidget* place, bool down, bool checked) const
{
    // The option this chip would paint itself with in that place and state.
    QStyleOptionButton opt;
    opt.initFrom(place);
    opt.palette = palette();
    opt.fontMetrics = fontMetrics();
    opt.features = QStyleOptionButton::None;
    opt.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
    if (checked)
        opt.state |= QStyle::State_On;
    opt.text = shownText();
    opt.iconSize = iconSize();
    QPainter p(place);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
}
