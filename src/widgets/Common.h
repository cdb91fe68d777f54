#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

// A theme colour for a 0xAARRGGBB value (as the core's colour rules answer them).
inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The colour of a share of a daily need, in percent (none: the accent).
QColor pctQColor(std::optional<double> percent);

// The widgets stacked top to bottom in a new, margin-free widget that takes them over.
QWidget* columnOf(const QList<QWidget*>& items, int spacing = 8);

// A chip: a checkable, rounded push button (style-sheet role "chip").
QPushButton* makeChip(const QString& text, bool checkable = true, QWidget* parent = nullptr);
// A round icon button with a tooltip.
QToolButton* makeIconButton(const QString& icon, const QString& tooltip, const QColor& color = QColor(),
                            QWidget* parent = nullptr);

// Puts a body built at its first visit in the place of the placeholder that held its index in the stack (which
// is deleted later), keeping it current if the placeholder was; nothing when `built` is null.
void putInPlace(QStackedWidget* stack, int index, QWidget* built);

// Shows or hides a notice that comes and goes with the user's edits; hidden, it keeps its place, so nothing
// under it moves while the pointer is on it.
void showReserved(QWidget* notice, bool shown);

// A heading or label in capitals, its units of measure excepted: "Breakfast · 397 kcal" reads
// "BREAKFAST · 397 kcal", not "397 KCAL".
QString upperKeepingUnits(const QString& text);
