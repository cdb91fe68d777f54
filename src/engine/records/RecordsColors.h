#pragma once

#include <QtGlobal>

// The status colours of the records pages (0xAARRGGBB), as the rules answer them.
namespace records::colors {
inline constexpr quint32 Red = 0xFFFF4D6D;
inline constexpr quint32 Amber = 0xFFFFB23F;
inline constexpr quint32 Green = 0xFF2BF0A0;
inline constexpr quint32 Teal = 0xFF34D399; // neutral and every other state
} // namespace records::colors
