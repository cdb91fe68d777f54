#pragma once

#include "api/Fields.h"
#include "utils/Json.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// This application's id in the companion-app registry, towards the help service and in the shared profile.
inline const QString vexoOwnId = QStringLiteral("health");

// One of the maker's applications as the registry lists it.
struct VexoApp
{
    QString id;
    QString name;
    QString emoji;
    QString scheme;  // kept for the other platforms; not used here
    QString package; // kept for the other platforms; not used here
    QString web;     // folder under the site's "/static/"
    QString about;   // English
    Fields aboutT;   // language code -> about text
    std::optional<Json> android;
    std::optional<Json> windows; // the latest Windows build: "build", "zip", "size"

    // What reading one registry entry gives.
    enum class Read { Ok, Skipped, Broken };
    // Skipped: the entry has no usable id or name. Broken: "about_t", "android" or "windows" is present but
    // not an object, which rejects the whole document.
    static Read fromJson(const Json& entry, VexoApp& out);

    // The app's web page: base, "/static/", the folder, "/"; empty when the folder is not a plain relative
    // folder (a scheme, "..", a backslash or a query would take the address elsewhere on or off the site).
    QUrl webUrl(const QString& siteBase) const;

    bool operator==(const VexoApp&) const = default;
};

// A folder of plain names ("health", "apps/health"): letters, digits, "-", "_" and "." in each part, no part
// "." or "..".
bool isPlainWebFolder(const QString& folder);

// The sixteen applications in their fixed order; this one is the fifth.
const QList<VexoApp>& builtInVexoApps();
const VexoApp& builtInOwnApp();
