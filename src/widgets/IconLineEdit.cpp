#include "widgets/IconLineEdit.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The measures of a line edit's side widgets, so the icon stands where a leading action's would.
struct Side
{
    int icon;   // the icon's edge
    int margin; // before the icon, and between it and the text
    int width;  // the icon's box
    int height;
};

Side sideOf(const QWidget* w)
{
    const int icon = w->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w);
    return {icon, icon / 4, icon + 6, icon + 2};
}

} // namespace

IconLineEdit::IconLineEdit(const QIcon& icon, QWidget* parent)
    : IconLineEdit(icon, QString(), parent)
{}

IconLineEdit::IconLineEdit(const QIcon& icon, const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
    , m_icon(icon)
{
    reserveRoom();
}

void IconLineEdit::setIcon(const QIcon& icon)
{
    m_icon = icon;
    update();
}

QRect IconLineEdit::iconRect() const
{
    const Side s = sideOf(this);
    QRect box(s.margin, (height() - s.height) / 2, s.width, s.height);
    if (layoutDirection() == Qt::RightToLeft)
        box.moveRight(width() - 1 - s.margin);
    QRect r(QPoint(0, 0), QSize(s.icon, s.icon));
    r.moveCenter(box.center());
    return r;
}

void IconLineEdit::reserveRoom()
{
    const Side s = sideOf(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QMargins m = textMargins();
    // The room taken before (another style, the other direction) is given back first.
    if (m_roomRtl)
        m.setRight(m.right() - m_room);
    else
        m.setLeft(m.left() - m_room);
    m_room = s.width + s.margin;
    m_roomRtl = rtl;
    if (rtl)
        m.setRight(m.right() + m_room);
    else
        m.setLeft(m.left() + m_room);
    setTextMargins(m);
}

void IconLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter p(this);
    const QRect r = iconRect();
    p.drawPixmap(r, m_icon.pixmap(r.size(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled));
}

void IconLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange)
        reserveRoom();
}
