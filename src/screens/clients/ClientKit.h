#pragma once

#include "utils/Json.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

struct AppContext;
class PageHost;
class QPushButton;
class QToolButton;
class QWidget;
class TextLabel;

// Pieces the client book's pages share.
namespace clientui {

inline constexpr QRgb Green = 0xFF34D399;
inline constexpr QRgb Amber = 0xFFFFB23F;

PageHost* hostOf(AppContext& ctx, const QWidget* widget);
// A transient message at the bottom of the window (already translated).
void toast(AppContext& ctx, const QWidget* widget, const QString& text, int durationMs = 4000);
// Runs a store change and says "Could not save" when its write did not reach the file, else `said` (already
// translated; none: nothing) to a screen reader.
void reportSave(AppContext& ctx, QWidget* context, QCoro::Task<bool> task, const QString& said = {});

// Buttons with an icon (none: text only): filled, outlined and text.
QPushButton* filledButton(const QString& icon, const QString& text, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& icon, const QString& text, QWidget* parent = nullptr);
QPushButton* textButton(const QString& text, QWidget* parent = nullptr);
// A section's buttons in one row at the start of its card, wrapping when narrow.
QWidget* buttonRow(const QList<QWidget*>& buttons, QWidget* parent = nullptr);
// A compact card: a title, an optional line under it (in `lineColor` when valid) and icon buttons at its end.
QWidget* compactCard(const QString& title, const QString& line, const QColor& lineColor,
                     const QList<QToolButton*>& buttons, QWidget* parent = nullptr);
// The small title style, bold.
TextLabel* titleLabel(const QString& text, QWidget* parent = nullptr);
TextLabel* smallLabel(const QString& text, QWidget* parent = nullptr);

// The kinds of a session, stored in English.
const QList<const char*>& sessionKinds();

} // namespace clientui
