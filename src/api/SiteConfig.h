#pragma once

#include <QString>

// The site's base address (scheme, host and port, no trailing slash): HEALTH_SITE_URL from the environment
// when it holds an http or https address, else the address compiled in.
QString siteBaseUrl();
