/*
 * Pins down the text and colours shown for numbers, dates and shares of need, mostly through
 * tables of inputs and expected results. The table loops use EXPECT and name the input in the
 * message, so one wrong row does not hide the others. The functions are called directly, without a
 * site or a session. The language and its catalogue are shared by the whole process, so the test
 * that changes them puts them back at its end.
 */
#include "i18n/Fmt.h"

#include "i18n/I18n.h"
#include "support/FakeClock.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct NumCase
{
    // Held as Json because the formatter treats kinds differently: null gives a dash, a text
    // passes through unchanged, and a boolean or an array appears as its JSON text.
    Json value;
    // The most decimals to show, not a fixed number, since trailing zeros are dropped.
    int decimals;
    const char* expected;
};

// One input with its result from each formatter. The expected texts are plain ASCII, so they can
// be read as Latin-1.
struct DateCase
{
    const char* text;
    const char* date;     // fmtDate without the year
    const char* withYear; // fmtDate with the year
    const char* dateTime; // fmtDateTime
};

} // namespace

TEST(FmtNum, NumbersTextsAndNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole numbers must not pass through a double: 9007199254740993 is 2^53 + 1, which a double
    // cannot hold. Rounding comes before zeros are dropped, so 1.999 at one decimal becomes 2.0
    // and then 2.
    const NumCase cases[] = {
        {Json(), 1, "—"},
        {Json("12 g"), 1, "12 g"},
        {Json(""), 1, ""},
        {Json(true), 1, "true"},
        {Json::array({1, 2}), 1, "[1,2]"},
        {Json(5), 1, "5"},
        {Json(5.0), 1, "5"},
        {Json(-7), 2, "-7"},
        {Json(9007199254740993), 1, "9007199254740993"},
        {Json(2.25), 1, "2.3"}, // an exact half goes away from zero
        {Json(0.125), 2, "0.13"},
        {Json(-0.125), 2, "-0.13"},
        {Json(2.675), 2, "2.67"}, // its binary value lies below the half
        {Json(1.005), 2, "1"},    // 1.00 is whole
        {Json(2.5), 0, "3"},
        {Json(-2.5), 0, "-3"},
        {Json(0.5), 0, "1"},
        {Json(1.999), 1, "2"},
        {Json(-0.04), 1, "0"}, // -0.0 is shown as 0
        {Json(-0.0), 1, "0"},
        {Json(234.5), 0, "235"},
        {Json(1.1), 2, "1.1"}, // 1.10: trailing zeros go
        {Json(0.1 + 0.2), 2, "0.3"},
        {Json(-1234.5678), 2, "-1234.57"},
        {Json(123456789.25), 1, "123456789.3"},
        {Json(0.000123), 5, "0.00012"},
        {Json(4503599627370497.0), 1, "4503599627370497"},
        {Json(1e20), 1, "1e+20"},
        {Json(nan), 1, "NaN"},
        {Json(3.14159), -3, "3"}, // counts out of range are brought within 0..20
        {Json(1e-30), 400, "0"},
    };
    // Read as UTF-8 because the dash for null is not an ASCII character.
    for (const auto& c : cases)
        EXPECT_EQ(fmtNum(c.value, c.decimals), QString::fromUtf8(c.expected)) << c.value.dump() << " at " << c.decimals;
}

TEST(FmtNum, PlainDoublesAndOptionals)
{
    EXPECT_EQ(fmtNum(std::optional<double>()), u"—"_s);
    EXPECT_EQ(fmtNum(std::optional<double>(2.25)), u"2.3"_s);
    EXPECT_EQ(fmtNum(2.345, 2), u"2.35"_s); // 2.345 lies above the half in binary
    EXPECT_EQ(fmtNum(std::numeric_limits<double>::infinity()), u"Infinity"_s);
    EXPECT_EQ(fmtNum(-std::numeric_limits<double>::infinity()), u"-Infinity"_s);
    EXPECT_EQ(fmtNum(std::nan("")), u"NaN"_s);
}

TEST(FmtDate, TheFormsOfIsoDates)
{
    // Seconds are cut off, not rounded: 07:04:59.999999 stays 07:04. An offset is subtracted and
    // may change the day: 02:00 at +05:30 is 20:30 the day before, and 23:59:59.9 at -00:01 passes
    // midnight into 2025.
    const DateCase cases[] = {
        {"2024-03-05", "5 Mar", "5 Mar 2024", "5 Mar, 00:00"},
        {"20240305", "5 Mar", "5 Mar 2024", "5 Mar, 00:00"},
        {"2024-02-29", "29 Feb", "29 Feb 2024", "29 Feb, 00:00"},
        {"2024-03-05T07:04:00", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"2024-03-05 07:04", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"2024-03-05T07", "5 Mar", "5 Mar 2024", "5 Mar, 07:00"},
        {"2024-03-05T07:04:59.999999", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"2024-03-05T07:04:05,5", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"20240305T070400", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"20240305T0704", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        // with a zone: the UTC fields, no conversion to local time
        {"2024-03-05T23:30:00+05:30", "5 Mar", "5 Mar 2024", "5 Mar, 18:00"},
        {"2024-03-05T02:00:00+05:30", "4 Mar", "4 Mar 2024", "4 Mar, 20:30"},
        {"2024-03-05T21:00:00-05:00", "6 Mar", "6 Mar 2024", "6 Mar, 02:00"},
        {"2024-12-31T23:59:59.9-00:01", "1 Jan", "1 Jan 2025", "1 Jan, 00:00"},
        {"2024-03-05T07:04:00Z", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"2024-03-05T07:04:00.123Z", "5 Mar", "5 Mar 2024", "5 Mar, 07:04"},
        {"20240305T070400+0530", "5 Mar", "5 Mar 2024", "5 Mar, 01:34"},
        {"2024-03-05T07:04+05", "5 Mar", "5 Mar 2024", "5 Mar, 02:04"},
        {"0999-01-09", "9 Jan", "9 Jan 0999", "9 Jan, 00:00"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The text and the Json overload are both used here, so the two have to agree on every
        // form in the table.
        EXPECT_EQ(fmtDate(text), QString::fromLatin1(c.date)) << c.text;
        EXPECT_EQ(fmtDate(Json(c.text), true), QString::fromLatin1(c.withYear)) << c.text;
        EXPECT_EQ(fmtDateTime(Json(c.text)), QString::fromLatin1(c.dateTime)) << c.text;
    }
}

TEST(FmtDate, WhatIsNoDateGivesEmptyText)
{
    // Dashes and colons have to be used throughout or not at all, fields need their full digits,
    // and spaces around the text are refused. Hour 24 and second 60 are refused too. Of the last
    // two, the first falls at 23:30 in year 0 and the second at 00:30 in year 10000.
    const char* const texts[] = {
        "",
        "abc",
        "2024",
        "2024-03",
        "2024-3-5",
        "2024-0305",
        "202403-05",
        " 2024-03-05",
        "2024-03-05 ",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "2024-00-10",
        "2024-04-31",
        "0000-01-01",
        "2024-03-05T",
        "2024-03-05T7",
        "2024-03-05T24:00",
        "2024-03-05T07:60",
        "2024-03-05T07:04:60",
        "2024-03-05T07:0",
        "2024-03-05T07:04:",
        "2024-03-05T0704:00",
        "2024-03-05T07:0400",
        "2024-03-05T07:04:00.",
        "2024-03-05T07:04.5",
        "2024-03-05Z",
        "2024-03-05T07:04:00+05:",
        "2024-03-05T07:04:00+5",
        "2024-03-05T07:04:00+24:00",
        "2024-03-05T07:04:00+05:60",
        "2024-03-05T07:04:00ZZ",
        "2024-03-05T07:04:00 Z",
        "2024-03-05x",
        "2024-03-05t07:04",
        "２０２４-03-05",
        // the UTC day would fall outside the years 1 to 9999
        "0001-01-01T00:30+01:00",
        "9999-12-31T23:30-01:00",
    };
    for (const char* text : texts) {
        // Read as UTF-8 because one input has full-width digits, which must not be taken for ASCII
        // ones.
        EXPECT_EQ(fmtDate(QString::fromUtf8(text), true), QString()) << text;
        EXPECT_EQ(fmtDateTime(QString::fromUtf8(text)), QString()) << text;
    }
    EXPECT_EQ(fmtDate(Json()), QString());
    EXPECT_EQ(fmtDateTime(Json()), QString());
    EXPECT_EQ(fmtDate(Json(true)), QString());
    EXPECT_EQ(fmtDate(Json::object()), QString());
    // A number is taken by its text, which here is the basic form.
    EXPECT_EQ(fmtDate(Json(20240305)), u"5 Mar"_s);
}

TEST(FmtDate, MonthsAreTranslated)
{
    // The catalogue leaves January out on purpose for the last check, which falls back to English.
    loadCatalogue(uR"({"hi": {"Mar": "मार्च", "Dec": "दिस॰"}})"_s);
    AppLang::instance().set(u"hi"_s);
    EXPECT_EQ(fmtDate(u"2024-03-05"_s, true), u"5 मार्च 2024"_s);
    EXPECT_EQ(fmtDateTime(u"2024-12-01T10:15:00"_s), u"1 दिस॰, 10:15"_s);
    EXPECT_EQ(fmtDate(u"2024-01-05"_s), u"5 Jan"_s); // no translation: the English text
    // Language and catalogue are global. Left as they are, they would put Hindi month names into
    // the expected dates of tests that run later.
    AppLang::instance().set(u"en"_s);
    loadCatalogue(u"{}"_s);
}

TEST(IsoToday, TheLocalDateZeroPadded)
{
    // One second before midnight, so advancing by 1000 ms has to change the date from the 5th to
    // the 6th.
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    EXPECT_EQ(isoToday(clock.now()), u"2024-03-05"_s);
    clock.advanceMs(1000);
    EXPECT_EQ(isoToday(clock.now()), u"2024-03-06"_s);
    // A year of three digits shows that the year is padded to four, which keeps the text in ISO
    // form.
    clock.setNow(QDateTime(QDate(987, 11, 20), QTime(0, 0)));
    EXPECT_EQ(isoToday(clock.now()), u"0987-11-20"_s);
    EXPECT_EQ(isoToday(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
}

TEST(PctColor, SharesOfNeed)
{
    // The limits are tested from both sides: 50 and 85 each begin a new band, while 150 still
    // belongs to the band below it. Above 150 the colour is that of 50 to 85 again, and NaN and
    // infinity share it.
    const struct
    {
        // An absent share has a colour of its own, different from that of 0.
        std::optional<double> pct;
        quint32 colour;
    } cases[] = {
        {std::nullopt, 0xFF34D399u}, {0.0, 0xFFFF4D6Du},
        {-5.0, 0xFFFF4D6Du},         {49.9, 0xFFFF4D6Du},
        {50.0, 0xFFFFB23Fu},         {84.99, 0xFFFFB23Fu},
        {85.0, 0xFF2BF0A0u},         {150.0, 0xFF2BF0A0u},
        {150.1, 0xFFFFB23Fu},        {1e9, 0xFFFFB23Fu},
        {std::nan(""), 0xFFFFB23Fu}, {std::numeric_limits<double>::infinity(), 0xFFFFB23Fu},
    };
    // The -1.0 is just what the message prints for an absent share; pctColor gets the optional
    // itself.
    for (const auto& c : cases)
        EXPECT_EQ(pctColor(c.pct), c.colour) << (c.pct ? *c.pct : -1.0);
}
