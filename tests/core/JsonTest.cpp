#include "utils/Json.h"

#include <gtest/gtest.h>

TEST(Json, StrictUtf8RejectsMalformedBodies)
{
    struct Case
    {
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {QByteArray("{\"a\":\"\xc3\xa9\"}"), true},      // é
        {QByteArray("{\"a\":\"\xc3\"}"), false},         // truncated sequence
        {QByteArray("{\"a\":\"\xc0\xaf\"}"), false},     // overlong "/"
        {QByteArray("{\"a\":\"\xed\xa0\x80\"}"), false}, // lone surrogate
        {QByteArray("{\"a\":\"\xff\"}"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::decodeUtf8Strict(c.bytes).has_value(), c.ok) << c.bytes.toHex().constData();
        EXPECT_EQ(json::parse(c.bytes).ok(), c.ok) << c.bytes.toHex().constData();
    }
    EXPECT_FALSE(json::parse(QByteArray("{\"a\":")).ok());
    EXPECT_FALSE(json::parse(QByteArray()).ok());
}

TEST(Json, TextFormOfValues)
{
    const Json doc = json::parse(QByteArray(R"({"s":"a b","i":42,"f":2.5,"w":2.0,"n":null,"t":true,"l":[1,"x"]})")).value();
    EXPECT_EQ(json::textForm(doc["s"]), QStringLiteral("a b"));
    EXPECT_EQ(json::textForm(doc["i"]), QStringLiteral("42"));
    EXPECT_EQ(json::textForm(doc["f"]), QStringLiteral("2.5"));
    EXPECT_EQ(json::textForm(doc["w"]), QStringLiteral("2.0"));
    EXPECT_EQ(json::textForm(doc["n"]), QStringLiteral("null"));
    EXPECT_EQ(json::textForm(doc["t"]), QStringLiteral("true"));
    EXPECT_EQ(json::textForm(doc["l"]), QStringLiteral("[1,\"x\"]"));
}

TEST(Json, MemberHelpersTakeDefaultsForWrongTypes)
{
    const Json doc = json::parse(QByteArray(R"({"z":1,"a":"x","n":1e300,"big":1e30,"w":3.0,"f":3.5,"b":true,"list":[1,"y"]})")).value();
    EXPECT_EQ(json::str(doc, "a"), QStringLiteral("x"));
    EXPECT_EQ(json::str(doc, "z", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(json::text(doc, "z"), QStringLiteral("1"));
    EXPECT_EQ(json::integer(doc, "w", -1), 3);
    EXPECT_EQ(json::integer(doc, "f", -1), -1);
    EXPECT_EQ(json::integer(doc, "big", -1), -1); // never converts an out-of-range double
    EXPECT_EQ(json::integer(doc, "a", -1), -1);
    EXPECT_DOUBLE_EQ(json::num(doc, "n", 0), 1e300);
    EXPECT_TRUE(json::isTrue(doc, "b"));
    EXPECT_FALSE(json::isTrue(doc, "z"));
    EXPECT_EQ(json::stringList(doc, "list"), QStringList{QStringLiteral("y")});
    EXPECT_TRUE(json::array(doc, "a").empty());
    EXPECT_EQ(json::str(Json::array(), "a", QStringLiteral("d")), QStringLiteral("d"));
    // Member order survives a round trip.
    EXPECT_EQ(json::dump(json::parse(json::dumpBytes(doc)).value()).left(12), QStringLiteral("{\"z\":1,\"a\":\""));
}
