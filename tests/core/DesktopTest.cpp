#include "platform/Desktop.h"

#include <gtest/gtest.h>

TEST(DesktopTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    const struct
    {
        const char* url;
        bool web;
    } cases[] = {
        {"https://vexo.example/help/", true},
        {"HTTP://vexo.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://vexo.example/a", false},
        {"https:///nohost", false},
        {"", false},
        {"vexo.example/help", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlOpener::isWebAddress(QUrl(QString::fromLatin1(c.url))), c.web) << c.url;
}
