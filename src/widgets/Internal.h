#pragma once

#include <QLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

// Small helpers that several files of this folder share; only the folder's own sources include this header.

// The device pixel ratio a painter draws at; 1 without a device.
inline qreal deviceRatio(const QPainter& p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// The height a widget takes at a width: its layout's or its own height for that width, else its size hint.
inline int heightFor(QWidget* w, int width)
{
    if (QLayout* l = w->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(width);
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    return w->sizeHint().height();
}
