#include "widgets/WrapCheckBox.h"

#include "widgets/Theme.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr int kVerticalPad = 4;

// Lays a text out in lines of a width, breaking between words and, for a word longer than the line, inside it.
qreal layOut(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

WrapCheckBox::WrapCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapCheckBox::indicatorRoom() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this).left();
}

int WrapCheckBox::textWidth(int width) const
{
    return std::max(1, width - indicatorRoom() - 2);
}

QSize WrapCheckBox::sizeHint() const
{
    const QSize one = QCheckBox::sizeHint();
    return QSize(one.width(), std::max(one.height(), heightForWidth(one.width())));
}

QSize WrapCheckBox::minimumSizeHint() const
{
    // The indicator and a few letters; the label takes more lines before the box widens its row.
    const int w = std::min(QCheckBox::sizeHint().width(),
                           indicatorRoom() + fontMetrics().horizontalAdvance(QStringLiteral("Mmmm")));
    return QSize(w, QCheckBox::minimumSizeHint().height());
}

int WrapCheckBox::heightForWidth(int width) const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    QTextLayout layout(text(), fontForText(font(), text()));
    const int label = text().isEmpty() ? 0 : qCeil(layOut(layout, textWidth(width)));
    return std::max({indicator, label, QCheckBox::sizeHint().height() - 2 * kVerticalPad}) + 2 * kVerticalPad;
}

void WrapCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the indicator (vertically centred on the first line); the label is drawn here, wrapped.
    const QString label = opt.text;
    opt.text.clear();
    const int lineH = fontMetrics().height();
    opt.rect.setHeight(std::min(height(), lineH + 2 * kVerticalPad));
    p.drawControl(QStyle::CE_CheckBox, opt);
    if (label.isEmpty())
        return;
    QTextLayout layout(label, fontForText(font(), label));
    layOut(layout, textWidth(width()));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    layout.draw(&p, QPointF(indicatorRoom(), kVerticalPad));
}

bool WrapCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
