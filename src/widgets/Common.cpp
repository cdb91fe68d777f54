/*
 * Small helpers the widgets share: some build a ready-made column, chip or icon button, others
 * hide a notice or swap a stack's page without disturbing what is around it. The longest puts
 * headings in capitals word by word, asking isUnit() which words must keep their case.
 */
#include "widgets/Common.h"

#include "i18n/Fmt.h"
#include "widgets/Chip.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QStackedWidget>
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
    // The default argument is an invalid QColor, which stands for the theme's onSurface colour.
    const QColor c = color.isValid() ? color : QColor::fromRgba(hudTheme().palette.onSurface);
    button->setIcon(::icon(icon, c, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

void showReserved(QWidget* notice, bool shown)
{
    QSizePolicy policy = notice->sizePolicy();
    // sizePolicy() returns a copy, so the flag takes effect only once it is set back, and that
    // comes before hiding so the layout never closes the gap.
    policy.setRetainSizeWhenHidden(true);
    notice->setSizePolicy(policy);
    notice->setVisible(shown);
}

namespace {

// Units that read as a unit wherever they stand, and the short ones that only do after a figure.
bool isUnit(const QString& word, bool afterFigure)
{
    // The match is exact and case-sensitive: "kcal" is a unit, "Kcal" is not and ends up in
    // capitals.
    static const QStringList anywhere = {
        QStringLiteral("kcal"),     QStringLiteral("mg"),     QStringLiteral("µg"),   QStringLiteral("mcg"),
        QStringLiteral("kg"),       QStringLiteral("cm"),     QStringLiteral("mm"),   QStringLiteral("ml"),
        QStringLiteral("mL"),       QStringLiteral("km"),     QStringLiteral("mmHg"), QStringLiteral("mg/dL"),
        QStringLiteral("g/dL"),     QStringLiteral("mmol/L"), QStringLiteral("bpm"),  QStringLiteral("IU"),
        QStringLiteral("kcal/day"),
    };
    static const QStringList afterNumber = {QStringLiteral("g"), QStringLiteral("l"), QStringLiteral("L"),
                                            QStringLiteral("s"), QStringLiteral("h"), QStringLiteral("min")};
    return anywhere.contains(word) || (afterFigure && afterNumber.contains(word));
}

} // namespace

// Copies white space as it stands and handles each word between it. A word's outer punctuation is
// set aside, and the core left is kept if it is a unit, otherwise put in capitals.
QString upperKeepingUnits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool afterFigure = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString token = text.mid(i, end - i);
        // "(kcal)", "g," and "kcal·": the unit between its punctuation.
        qsizetype from = 0, to = token.size();
        while (from < to && !token.at(from).isLetterOrNumber() && token.at(from) != QChar(0x00B5))
            ++from;
        while (to > from && !token.at(to - 1).isLetterOrNumber())
            --to;
        const QString core = token.mid(from, to - from);
        // Lets the next word be a short unit: "12 g" keeps its g, while "Protein g" becomes
        // "PROTEIN G". A lone "·" has an empty core and so clears the flag.
        const bool number = !core.isEmpty() && core.at(core.size() - 1).isDigit();
        // A figure glued to its unit ("250g") keeps the unit too.
        qsizetype digits = 0;
        // For "1,5g" this stops at 3, leaving "g" to be tested as if after a figure. A bare "250"
        // is all digits and has no unit to test.
        while (digits < core.size() &&
               (core.at(digits).isDigit() || core.at(digits) == u'.' || core.at(digits) == u','))
            ++digits;
        if (!core.isEmpty() && isUnit(core, afterFigure))
            out += token.left(from).toUpper() + core + token.mid(to).toUpper();
        else if (digits > 0 && digits < core.size() && isUnit(core.mid(digits), true))
            out += token.left(from + digits) + core.mid(digits) + token.mid(to).toUpper();
        else
            out += token.toUpper();
        afterFigure = number;
        i = end;
    }
    return out;
}

void putInPlace(QStackedWidget* stack, int index, QWidget* built)
{
    if (!built)
        return;
    // Both are read before the insertion, which pushes the placeholder to index + 1 and can shift
    // the current index. The index must name an existing page.
    QWidget* placeholder = stack->widget(index);
    const bool current = stack->currentIndex() == index;
    stack->insertWidget(index, built);
    // Removing the old page brings the later pages back to their own indices, but does not delete
    // it; if it was current the stack picks another page, hence the setCurrentIndex() below.
    stack->removeWidget(placeholder);
    placeholder->deleteLater();
    if (current)
        stack->setCurrentIndex(index);
}
