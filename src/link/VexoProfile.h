#pragma once

#include <QMap>
#include <QString>
#include <functional>

class RecordsStore;

// This application's own shareable details (profile key -> text) for the companion apps. The hook answers an
// empty map until hookUpVexo installs the records-backed one.
using VexoProfileHook = std::function<QMap<QString, QString>()>;

QMap<QString, QString> vexoProfileOf();
void setVexoProfileHook(VexoProfileHook hook);

// Installs the hook that reads the records store afresh on every call: the signed-in person's own name and
// date of birth, and nothing while someone else's records are selected or nobody is signed in.
void hookUpVexo(RecordsStore& records);
