#include "widgets/ElidedComboBox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

ElidedComboBox::ElidedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Narrow enough for a few letters: a long choice is shortened, not allowed to widen its row.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    connect(this, &QComboBox::currentIndexChanged, this, &ElidedComboBox::updateTip);
}

int ElidedComboBox::fieldWidth(const QStyleOptionComboBox& opt) const
{
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (!opt.currentIcon.isNull())
        field.setLeft(field.left() + opt.iconSize.width() + 4);
    // The style draws the label a pixel in from each side of the field.
    return std::max(0, field.width() - 2);
}

QSize ElidedComboBox::sizeHint() const
{
    const QSize least = QComboBox::sizeHint();
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        int w = fm.horizontalAdvance(itemText(i));
        if (!itemIcon(i).isNull())
            w += iconSize().width() + 4;
        widest = std::max(widest, w);
    }
    // The style adds the frame, the padding and the arrow, as it does for the toolkit's own measure; two pixels
    // more for the inset the label is drawn at (see fieldWidth).
    const QSize full = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest + 2, fm.height()), this);
    return QSize(std::max(least.width(), full.width()), least.height());
}

QString ElidedComboBox::shownText() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, fieldWidth(opt));
}

void ElidedComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
        opt.currentText = placeholderText();
    }
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, fieldWidth(opt));
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void ElidedComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    updateTip();
}

void ElidedComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    updateTip();
}

void ElidedComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateTip();
}

void ElidedComboBox::updateTip()
{
    // Eliding measures the text, which costs more than the rest of a new drop-down with many choices; a hidden one
    // shows no tooltip, so it is worked out when it is shown.
    if (!isVisible())
        return;
    const QString full = currentText();
    setToolTip(shownText() != full ? full : QString());
}
