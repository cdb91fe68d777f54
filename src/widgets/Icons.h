#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The application's icons: the SVGs under assets/icons/ (names as in tools/icons/icons.txt), tinted with one
// colour. Rendered pixmaps are cached by name, colour, size and device pixel ratio.
QPixmap iconPixmap(const QString& name, const QColor& color, int size = 24, qreal dpr = 1.0);
QIcon icon(const QString& name, const QColor& color, int size = 24);
// The SVG text of an icon (empty when there is no such icon).
QByteArray iconSource(const QString& name);
