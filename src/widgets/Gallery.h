#pragma once

#include <QString>

class QWidget;
class Page;
class PageHost;

// Sample screens made of every shared component, in English or Hindi (by the current language), for the
// snapshot tool, the painting benchmark and a look at the kit as a whole.
namespace gallery {

// The figure components: stat tiles in a responsive grid, progress rows, sparklines, empty state, long texts.
QWidget* cards();
// The standard widgets in the theme: buttons, chips, fields, choices, sliders, tabs, progress indicators.
QWidget* controls();
// Both of the above in one scrolling list.
QWidget* everything();
// A pushed page with a subtitle, actions, busy bar and floating button, holding the cards.
Page* page();
// The content of a sample bottom sheet.
QWidget* sheetContent();

// A sample text in the current language (English or Hindi).
QString text(const char* english);

} // namespace gallery
