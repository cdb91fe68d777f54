/*
 * Runs siteBaseUrl() with the environment variable unset, usable and unusable, and expects the
 * compiled address whenever the variable holds no web address.
 */
#include "api/SiteConfig.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SiteConfig, EnvironmentOverridesTheCompiledAddress)
{
    // In the accepted case with padding, the outer spaces and both trailing slashes are removed.
    const struct
    {
        const char* env; // nullptr: unset
        QString expected;
    } cases[] = {
        {nullptr, QStringLiteral(HEALTH_SITE_URL)},
        {"", QStringLiteral(HEALTH_SITE_URL)},
        {"http://127.0.0.1:8765", u"http://127.0.0.1:8765"_s},
        {" https://staging.vexo.example// ", u"https://staging.vexo.example"_s},
        {"ftp://files.example", QStringLiteral(HEALTH_SITE_URL)},
        {"not an address", QStringLiteral(HEALTH_SITE_URL)},
    };
    for (const auto& c : cases) {
        if (c.env)
            qputenv("HEALTH_SITE_URL", c.env);
        else
            qunsetenv("HEALTH_SITE_URL");
        EXPECT_EQ(siteBaseUrl(), c.expected) << (c.env ? c.env : "(unset)");
    }
    // Keeps the last case from leaking into later tests of this process.
    qunsetenv("HEALTH_SITE_URL");
}
