/*
 * Works out the base address afresh on each call, trimming the environment's value before checking
 * it; the built-in fallback is not checked.
 */
#include "api/SiteConfig.h"

#include <QUrl>

namespace {

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

bool isSiteAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare "localhost" parses as a valid relative URL, so scheme and host are tested too.
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

} // namespace

QString siteBaseUrl()
{
    const QString fromEnv = withoutTrailingSlash(qEnvironmentVariable("HEALTH_SITE_URL").trimmed());
    if (!fromEnv.isEmpty() && isSiteAddress(fromEnv))
        return fromEnv;
    return withoutTrailingSlash(QStringLiteral(HEALTH_SITE_URL));
}
