/*
 * Makes the small parts that diet pages are put together from: a painted chip, a captioned
 * drop-down, a line of label and figures, and a small icon button. The chip measures and paints
 * its text with the same font helper, so its size hint and its drawing agree. The functions return
 * widgets made under the given parent, and the drop-down reports a choice through the callback it
 * was given.
 */
#include "screens/diet/DietWidgets.h"

#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kChipPadX = 10;
constexpr int kChipPadY = 4;

// The face depends on the text, so measuring and painting must both come through here with the
// same string.
QFont chipFont(const QString& text)
{
    return fontForText(hudTheme().text.labelMedium.font(), text);
}

} // namespace

StatusChip::StatusChip(const QString& text, const QColor& outline, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_outline(outline)
{
    // The chip may shrink below its hint in a tight row, where its text is elided, but it doesn't
    // grow beyond it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The text is painted, not held by a label, so a screen reader learns it from this name.
    setAccessibleName(text);
}

QSize StatusChip::sizeHint() const
{
    // The last 2 leaves a pixel for the outline on either side: a text 50 wide gives 50 + 20 + 2 =
    // 72, and painting then has 72 - 20 = 52 for it, so nothing is cut.
    const QFont f = chipFont(m_text);
    return QSize(QFontMetrics(f).horizontalAdvance(m_text) + 2 * kChipPadX + 2,
                 lineHeightFor(f, m_text) + 2 * kChipPadY + 2);
}

QSize StatusChip::minimumSizeHint() const
{
    // Leaves 24 pixels for the text, 44 in all, enough for a cut text to show something.
    return QSize(2 * kChipPadX + 24, sizeHint().height());
}

void StatusChip::paintEvent(QPaintEvent*)
{
    const HudTheme& theme = hudTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-wide pen on pixel centres, which keeps the outline sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_outline, 1));
    p.setBrush(QColor::fromRgba(theme.palette.chip));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFont f = chipFont(m_text);
    p.setFont(f);
    p.setPen(QColor::fromRgba(theme.palette.onSurface));
    const QRect inner = rect().adjusted(kChipPadX, 0, -kChipPadX, 0);
    p.drawText(inner, Qt::AlignCenter, QFontMetrics(f).elidedText(m_text, Qt::ElideRight, inner.width()));
}

QWidget* labelledDrop(const QString& label, const QString& value, const QList<QPair<QString, QString>>& options,
                      std::function<void(const QString&)> chosen, QWidget* parent, int width)
{
    const HudTheme& theme = hudTheme();
    auto* box = new QWidget(parent);
    // A width of 0 matches neither test, so the box keeps its default policy.
    if (width > 0)
        box->setFixedWidth(width);
    else if (width == kAsWideAsItsChoices)
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new TextLabel(label, theme.text.bodySmall, box);
    caption->setColor(QColor::fromRgba(theme.palette.muted));
    caption->setMaxLines(1);
    column->addWidget(caption);
    auto* combo = new ElidedComboBox(box);
    a11y::setCaption(combo, label);
    combo->setMinimumContentsLength(4);
    if (width > 0)
        combo->setFixedWidth(width);
    // Stays 0 when no key equals value, which shows the first option. If two options share the
    // key, the later one is shown.
    int current = 0;
    for (qsizetype i = 0; i < options.size(); ++i) {
        combo->addItem(options[i].second, options[i].first);
        // The shown text may be elided, so the full one is kept as a tooltip.
        combo->setItemData(int(i), options[i].second, Qt::ToolTipRole);
        if (options[i].first == value)
            current = int(i);
    }
    // With no options the drop-down is disabled and has no current item.
    combo->setEnabled(!options.isEmpty());
    if (!options.isEmpty())
        combo->setCurrentIndex(current);
    combo->view()->setTextElideMode(Qt::ElideRight);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the list doesn't call chosen. An empty function is skipped, as calling it would throw.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, chosen = std::move(chosen)](int i) {
        if (i >= 0 && chosen)
            chosen(combo->itemData(i).toString());
    });
    column->addWidget(combo);
    return box;
}

QWidget* figureLine(const QString& label, const QString& figures, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = new TextLabel(label, theme.text.bodyMedium, line);
    name->setMaxLines(1);
    auto* value = new TextLabel(figures, theme.text.bodyMedium, line);
    value->setObjectName(QStringLiteral("figures"));
    value->setColor(QColor::fromRgba(theme.palette.muted));
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setMaxLines(1);
    // The label takes the spare width, which pushes the figures to the end of the line.
    row->addWidget(name, 1);
    row->addWidget(value, 0);
    return line;
}

QToolButton* stepButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    QToolButton* b = makeIconButton(icon, tooltip, QColor(), parent);
    b->setIconSize(QSize(18, 18));
    return b;
}
