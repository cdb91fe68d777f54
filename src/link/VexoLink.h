#pragma once

#include "api/Fields.h"
#include "link/VexoApps.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class UrlOpener;
class VexoRegistry;

// The details the maker's applications hand each other, in the order they are shown and written.
const QStringList& vexoProfileKeys();

// The shared profile file: APPDATA\VEXO\profile.json; where the environment has no APPDATA (Linux and other
// desktops), the per-user config folder's VEXO/profile.json. Empty when there is no such place.
QString vexoProfilePath();

// The file's entries in its order, each key and value as text; empty for a missing, unreadable, oversized
// or malformed file (anything but a JSON object).
Fields readVexoProfile(const QString& path);
// Writes the nine details (trimmed, blank ones left out) in their order, then "_at" (milliseconds since the
// epoch) and "_by" ("health"). The file is replaced in one step, so a reader never sees half of it.
bool writeVexoProfile(const QString& path, const Fields& profile, qint64 nowMs);

QCoro::Task<Fields> loadVexoProfile();
// Writes the shared file and answers how many companion apps now have the details: the current list less
// this one, or 0 when the file could not be written.
QCoro::Task<int> shareVexoProfile(const VexoRegistry& registry, Fields profile);

// The ids counted as installed: on the desktop every known application, once the cached list is applied.
QCoro::Task<QSet<QString>> installedVexoApps(VexoRegistry& registry);

// The app's web page with "do=home&from=health"; empty when its folder is refused.
QUrl vexoAppAddress(const VexoRegistry& registry, const VexoApp& app);
// Opens that page in the browser; false when there is no address or no browser took it.
QCoro::Task<bool> openVexoApp(UrlOpener& urls, const VexoRegistry& registry, VexoApp app);
