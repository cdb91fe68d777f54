#pragma once

#include <QMap>
#include <QString>
#include <functional>

// This application's own shareable details (profile key -> text) for the companion apps. The hook answers an
// empty map until hookUpVexo (store/VexoHookUp.h) installs the records-backed one.
using VexoProfileHook = std::function<QMap<QString, QString>()>;

QMap<QString, QString> vexoProfileOf();
void setVexoProfileHook(VexoProfileHook hook);
