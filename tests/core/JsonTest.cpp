/*
 * Holds the json helpers to the behaviour of nlohmann's Json and to stricter rules of their own on
 * malformed input. The library serves as the yardstick: the parser is compared with Json::parse(),
 * and IndexedObject with a plain object filled through operator[]. Dumped texts are compared as
 * well as values, so that the order of members counts too.
 */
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
        // Bytes the strict decoder refuses must be refused by the parser as well. A failing case
        // is printed in hex because its bytes may not be readable text.
        EXPECT_EQ(json::decodeUtf8Strict(c.bytes).has_value(), c.ok) << c.bytes.toHex().constData();
        EXPECT_EQ(json::parse(c.bytes).ok(), c.ok) << c.bytes.toHex().constData();
    }
    // Both inputs are sound UTF-8, so here the refusal comes from the JSON syntax.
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
    // A list takes its compact JSON text, where the string "x" keeps its quotes; a string asked
    // for directly, as with "s" above, comes without them.
    EXPECT_EQ(json::textForm(doc["l"]), QStringLiteral("[1,\"x\"]"));
}

TEST(Json, MemberHelpersTakeDefaultsForWrongTypes)
{
    const Json doc = json::parse(QByteArray(R"({"z":1,"a":"x","n":1e300,"big":1e30,"w":3.0,"f":3.5,"b":true,"list":[1,"y"]})")).value();
    EXPECT_EQ(json::str(doc, "a"), QStringLiteral("x"));
    // "z" holds a number: str() gives the default instead of converting it, while text() gives its
    // text form "1".
    EXPECT_EQ(json::str(doc, "z", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(json::text(doc, "z"), QStringLiteral("1"));
    // A float counts as an integer only when it is whole: 3.0 gives 3, while 3.5 gives the default
    // -1.
    EXPECT_EQ(json::integer(doc, "w", -1), 3);
    EXPECT_EQ(json::integer(doc, "f", -1), -1);
    EXPECT_EQ(json::integer(doc, "big", -1), -1); // never converts an out-of-range double
    EXPECT_EQ(json::integer(doc, "a", -1), -1);
    EXPECT_DOUBLE_EQ(json::num(doc, "n", 0), 1e300);
    EXPECT_TRUE(json::isTrue(doc, "b"));
    EXPECT_FALSE(json::isTrue(doc, "z"));
    // Elements of another type are dropped, not converted: the 1 goes and "y" stays.
    EXPECT_EQ(json::stringList(doc, "list"), QStringList{QStringLiteral("y")});
    EXPECT_TRUE(json::array(doc, "a").empty());
    EXPECT_EQ(json::str(Json::array(), "a", QStringLiteral("d")), QStringLiteral("d"));
    // Member order survives a round trip.
    EXPECT_EQ(json::dump(json::parse(json::dumpBytes(doc)).value()).left(12), QStringLiteral("{\"z\":1,\"a\":\""));
}

namespace {

// Members that are all different, then one given again: enough for the parser's index of keys to be in use.
QByteArray manyMembers(int n, const char* again)
{
    QByteArray text = "{";
    for (int i = 0; i < n; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    // The numbered members each leave a comma behind, so `again` must be one member written as
    // JSON. With n = 2 and "k0":9 the text is {"k0":0,"k1":1,"k0":9}.
    return text + again + "}";
}

} // namespace

TEST(Json, TheLinearParserReadsWhatNlohmannsOwnReads)
{
    const QByteArray cases[] = {
        R"({"b":1,"a":[2.0,2,-0.5,1e300,"x\u00e9\n"],"c":{"z":null,"y":true,"x":{}}})",
        R"([{"day":"2024-01-02","n":[1,2,3]},[],{},"s",18446744073709551615,-9223372036854775808])",
        R"({"a":1,"b":2,"a":3})",                           // a key given again keeps its place
        R"({"a":{"x":1},"b":2,"a":[9]})",                   // and takes the later value whatever its type
        R"({"o":{"p":1,"p":{"q":2,"q":3}}})",               // in a nested object too
        manyMembers(40, R"("k7":"again","k39":{"v":[1]})"), // past the point where the parser indexes keys
        manyMembers(40, R"("new":1,"k0":2)"),
        R"("a text")", "42", "null", " [ 1 , 2 ] ",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.constData());
        // Json::parse() throws on malformed text, so this table may hold valid texts only; the
        // refused ones have a loop of their own below.
        const Json expected = Json::parse(text.cbegin(), text.cend());
        const auto read = json::parse(text);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(*read, expected);
        EXPECT_EQ(json::dumpBytes(*read), json::dumpBytes(expected)) << "member order";
        EXPECT_EQ(json::dumpBytes(json::parse(QString::fromUtf8(text)).value()), json::dumpBytes(expected));
    }
    for (const char* bad : {R"({"a":1,})", R"({"a" 1})", "[1,2", R"({"a":1}x)", R"({"a":1} {})", ""})
        EXPECT_FALSE(json::parse(QByteArray(bad)).ok()) << bad;
}

TEST(Json, LargeObjectsAreBuiltAndChangedInPlace)
{
    // Years of days: the same text as the plain object's operator[] gives, member for member.
    Json plain = Json::object();
    json::IndexedObject indexed;
    Json appended = Json::object();
    for (int d = 0; d < 3000; ++d) {
        const std::string day = "day" + std::to_string(d);
        plain[day] = d;
        indexed.set(day, d);
        json::appendMember(appended, day, d);
    }
    for (int d = 0; d < 3000; d += 7) {
        const std::string day = "day" + std::to_string(d);
        plain[day] = Json{{"changed", d}};
        indexed.set(day, Json{{"changed", d}});
    }
    // This key begins with the existing "day2999", so a lookup that compared only the beginning
    // would overwrite that member instead of adding the 3001st.
    plain["day2999x"] = true;
    indexed.set("day2999x", true);
    EXPECT_EQ(json::dumpBytes(indexed.json()), json::dumpBytes(plain));
    EXPECT_EQ(indexed.size(), 3001u);
    ASSERT_NE(indexed.find("day14"), nullptr);
    EXPECT_EQ(*indexed.find("day14"), (Json{{"changed", 14}}));
    EXPECT_EQ(indexed.find("day3000"), nullptr);

    // An object read back is indexed as it stands; taking it leaves an empty one.
    json::IndexedObject reread(json::parse(json::dumpBytes(appended)).value());
    // `appended` never received the changes made to every seventh day, so its members still hold
    // their plain numbers.
    EXPECT_EQ(*reread.find("day2998"), 2998);
    reread.set("day0", "first");
    // The first 24 bytes reach exactly to the value of "day1" and show that the replaced "day0"
    // kept its place at the front.
    EXPECT_EQ(json::dumpBytes(reread.json()).left(24), QByteArray(R"({"day0":"first","day1":1)"));
    const Json taken = reread.take();
    EXPECT_EQ(taken.size(), 3000u);
    EXPECT_TRUE(reread.empty());
    EXPECT_EQ(reread.find("day1"), nullptr);
    EXPECT_TRUE(json::IndexedObject(Json::array({1})).empty());

    // A value with a member per day for a century is read in one pass.
    QByteArray century = "{";
    // The text is written without blanks and without repeated keys (d = 17 adds ,"17":[1]), so
    // dumping what was read must give back the same bytes.
    for (int d = 0; d < 36500; ++d)
        century += (d ? ",\"" : "\"") + QByteArray::number(d) + "\":[" + QByteArray::number(d % 16) + "]";
    century += "}";
    const auto read = json::parse(century);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->size(), 36500u);
    EXPECT_EQ(json::dumpBytes(*read), century);
}

TEST(Json, AnArrayIsCutIntoTheTextsOfItsElementsOnlyWhenItIsReadAsOne)
{
    // The first string holds a comma, closing brackets and an escaped quote, which must not be
    // taken for the end of the element. The blanks around elements belong to none of them.
    const QByteArray book = R"( [ {"id":"1","s":"a,]}\"{"} , [1,[2]],"x",3 ,{"id":"2","id":"3"},{}] )";
    const auto elements = json::arrayElements(book);
    ASSERT_TRUE(elements);
    QList<QByteArray> texts;
    for (const auto& [at, size] : *elements)
        texts << book.mid(at, size);
    EXPECT_EQ(texts, (QList<QByteArray>{R"({"id":"1","s":"a,]}\"{"})", "[1,[2]]", R"("x")", "3",
                                        R"({"id":"2","id":"3"})", "{}"}));
    const Json whole = json::parse(book).value();
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(json::parse(texts[i]).value(), whole[size_t(i)]) << texts[i].constData();
    // Parsing this element would keep only the later "id"; the raw members list both, with the
    // quotes still on.
    EXPECT_EQ(json::rawObjectMembers(texts[4]),
              (json::RawMembers{{R"("id")", R"("2")"}, {R"("id")", R"("3")"}})) << "as written, twice";
    EXPECT_TRUE(json::rawObjectMembers("[1]").isEmpty());

    // An empty array gives a list without spans, which differs from the missing result that the
    // malformed texts below give.
    EXPECT_EQ(json::arrayElements("[]"), QList<json::Span>{});
    for (const char* bad : {R"({"a":[1]})", "[1,]", "[1", R"([{"a":1}]x)", "\"[1]\"", ""})
        EXPECT_FALSE(json::arrayElements(QByteArray(bad))) << bad;
}
