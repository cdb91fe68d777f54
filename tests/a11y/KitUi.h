#pragma once

#include "widgets/Theme.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

// What the kit's accessibility tests share: the theme the user sees, a window that has the keyboard, a frame.
namespace kitui {

inline void useTheme()
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
}

inline bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// What the window shows over a widget's rectangle.
inline QImage shot(QWidget* w)
{
    QWidget* window = w->window();
    return window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size())).toImage();
}

} // namespace kitui
