#pragma once

#include <QAccessible>
#include <QString>

class QObject;
class QWidget;

// The accessible interfaces of the kit (see Access.h); only the kit's own sources include this header.
namespace a11y::detail {

inline constexpr char roleProperty[] = "a11yRole";
inline constexpr char expandedProperty[] = "a11yExpanded";
inline constexpr char groupProperty[] = "a11yGroup";
inline constexpr char inertProperty[] = "a11yInert";
inline constexpr char holdsInertProperty[] = "a11yHoldsInert";
inline constexpr char busyProperty[] = "a11yBusy";
inline constexpr char busyNameProperty[] = "a11yBusyName";

// Answers the kit's interface for a widget that has one, else null (Qt's own interfaces answer then).
QAccessibleInterface* kitInterface(const QString& key, QObject* object);

// Makes the interface of a widget again, after something that decides which one it gets has changed.
void renewInterface(QWidget* widget);

} // namespace a11y::detail
