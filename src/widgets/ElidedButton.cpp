#include "widgets/ElidedButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

ElidedButton::ElidedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // A plain button will not shrink below its text; this one may, down to its minimum hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(text);
}

QSize ElidedButton::minimumSizeHint() const
{
    // Room for the icon and a few letters; the row decides the rest.
    const QSize full = QPushButton::minimumSizeHint();
    return QSize(std::min(full.width(), iconSize().width() + 72), full.height());
}

void ElidedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Only a button narrower than it asks for cuts its text.
    const int full = sizeHint().width();
    if (width() < full) {
        const int chrome = full - fontMetrics().horizontalAdvance(text());
        opt.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - chrome));
    }
    p.drawControl(QStyle::CE_PushButton, opt);
}
