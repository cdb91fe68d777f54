#pragma once

// The manners every control of the application has, whoever made it, installed once for the whole application
// (the theme does it):
// - a drop-down, spin box or slider takes the wheel only while it has the focus; otherwise the wheel goes on to
//   the page around it, which scrolls;
// - a drop-down's list shows every item up to ten, then scrolls;
// - the content of a scroll area is see-through, so the page's backdrop shows behind it.
namespace kit {

void installManners();

// The most items a drop-down's list shows before it scrolls.
inline constexpr int maxVisibleItems = 10;

} // namespace kit
