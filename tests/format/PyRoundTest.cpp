/*
 * Checks pyRound and pyInt against answers that follow Python's round: a half goes to the even
 * neighbour, judged on the exact binary value of the double. Hand-written tables cover ties,
 * signed zeros, huge values and odd counts, and a text file of bit patterns adds several thousand
 * independent cases. Finite and infinite results of pyRound go through sameDouble, so a zero with
 * the wrong sign fails; NaN is tested with isnan instead.
 */
#include "utils/PyRound.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

std::uint64_t bitsOf(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

// Compares bit for bit, so that -0 and 0 differ.
::testing::AssertionResult sameDouble(double actual, double expected)
{
    // Comparing the doubles with == would accept -0.0 for 0.0, although their bit patterns differ
    // in the sign bit.
    if (bitsOf(actual) == bitsOf(expected))
        return ::testing::AssertionSuccess();
    // Seventeen significant digits are enough to tell two different finite doubles apart.
    return ::testing::AssertionFailure() << QString::number(actual, 'g', 17).toStdString() << " (bits " << std::hex
                                         << bitsOf(actual) << ") instead of "
                                         << QString::number(expected, 'g', 17).toStdString() << " (bits "
                                         << bitsOf(expected) << ")";
}

struct Case
{
    double x;
    int decimals;
    double expected;
};

} // namespace

TEST(PyRound, HalvesGoToEvenOnTheExactBinaryValue)
{
    // Smallest positive double, 2^-1074: it must round to a zero that keeps the sign of the input.
    const double minSub = std::numeric_limits<double>::denorm_min();
    // The stored value decides, not the decimal text: 2.675 is held as 2.67499999..., so it gives
    // 2.67, while 0.375 is exact, makes 37.5 hundredths and goes to the even 38.
    const Case cases[] = {
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {0.5, 0, 0.0},
        {-0.5, 0, -0.0},
        {-0.3, 0, -0.0},
        {234.5, 0, 234.0},
        {2.0, 0, 2.0},
        {minSub, 0, 0.0},
        {-minSub, 3, -0.0},
        // binary values just below the decimal half
        {2.675, 2, 2.67},
        {0.15, 1, 0.1},
        {4.35, 1, 4.3},
        // exact halves
        {0.125, 2, 0.12},
        {1.25, 1, 1.2},
        {0.375, 2, 0.38},
        // binary values just above the decimal half
        {1.35, 1, 1.4},
        {0.05, 1, 0.1},
        {123.456, 1, 123.5},
        // the last binary place below 2^52 is a half
        {4503599627370495.5, 0, 4503599627370496.0},
        {4503599627370494.5, 0, 4503599627370494.0},
        {2251799813685248.5, 0, 2251799813685248.0},
        {2251799813685249.5, 1, 2251799813685249.5},
        // 0.1 * 10^22 has a quotient far beyond 2^53; float(q) / 1e22 is 0.1 again
        {0.1, 22, 0.1},
        {1e-22, 22, 1e-22},
        {4e-23, 22, 0.0},
        {6e-23, 22, 1e-22},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameDouble(pyRound(c.x, c.decimals), c.expected)) << c.x << " at " << c.decimals;
}

TEST(PyRound, SpecialValuesAndLargeMagnitudesComeBackUnchanged)
{
    const double inf = std::numeric_limits<double>::infinity();
    // From 2^52 = 4503599627370496 upward neighbouring doubles are at least 1 apart, so there is
    // no fraction left to round.
    const double values[] = {
        inf, -inf, 0.0, -0.0, 4503599627370496.0, -4503599627370497.0, 1e300, std::numeric_limits<double>::max()};
    for (int decimals : {0, 1, 7, 22}) {
        for (double v : values)
            EXPECT_TRUE(sameDouble(pyRound(v, decimals), v)) << v << " at " << decimals;
        EXPECT_TRUE(std::isnan(pyRound(std::nan(""), decimals)));
    }
}

TEST(PyRound, OutOfRangeCountsHaveADefinedAnswer)
{
    // A negative count acts like 0: 2.5 at -1 gives 2.0, not the 0.0 that rounding to tens would
    // give.
    EXPECT_TRUE(sameDouble(pyRound(2.5, -1), 2.0));
    EXPECT_TRUE(sameDouble(pyRound(-7.5, std::numeric_limits<int>::min()), -8.0));
    EXPECT_TRUE(sameDouble(pyRound(0.1, std::numeric_limits<int>::max()), 0.1));
    // Counts above 22 still round: 1.6 units of 1e-30 become 2 units.
    EXPECT_TRUE(sameDouble(pyRound(1.6e-30, 30), 2e-30));
    EXPECT_TRUE(
        sameDouble(pyRound(std::numeric_limits<double>::denorm_min(), 400), std::numeric_limits<double>::denorm_min()));
}

// Cases computed with Python's integers (tools/pyround/make_cases.py): any finite double, ordinary sizes,
// decimal and exact binary halves, the neighbourhood of 2^52, subnormals and counts out of range.
TEST(PyRound, AgreesWithTheIndependentTable)
{
    // HEALTH_TEST_DATA must be defined as a quoted string, since it is joined to the literal
    // beside it.
    QFile file(QStringLiteral(HEALTH_TEST_DATA "/pyround_cases.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int checked = 0;
    int failures = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u' ');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        bool ok1 = false, ok2 = false, ok3 = false;
        // The doubles are written as hexadecimal bits, so no decimal parsing can shift them:
        // 4004000000000000 is 2.5.
        const double x = std::bit_cast<double>(parts[0].toULongLong(&ok1, 16));
        const int decimals = parts[1].toInt(&ok2);
        const double expected = std::bit_cast<double>(parts[2].toULongLong(&ok3, 16));
        // A failed conversion yields 0, which would otherwise pass for a real value.
        ASSERT_TRUE(ok1 && ok2 && ok3) << line.toStdString();
        ++checked;
        const auto same = sameDouble(pyRound(x, decimals), expected);
        // The count goes up for mismatches alone, and the first 20 are printed; the total shows in
        // the check after the loop.
        if (!same && ++failures <= 20)
            ADD_FAILURE() << line.toStdString() << ": " << same.message();
    }
    EXPECT_EQ(failures, 0);
    // Without this an empty or cut-off table would pass with no failures.
    EXPECT_GT(checked, 4000);
}

TEST(PyInt, RoundsToAWholeNumber)
{
    EXPECT_EQ(pyInt(2.5), 2);
    EXPECT_EQ(pyInt(2.51), 3);
    EXPECT_EQ(pyInt(-3.5), -4);
    EXPECT_EQ(pyInt(-0.5), 0);
    EXPECT_EQ(pyInt(4503599627370497.0), 4503599627370497);
    // NaN becomes 0 and values beyond the 64-bit range stop at its ends; a plain cast of such
    // doubles is undefined in C++.
    EXPECT_EQ(pyInt(std::nan("")), 0);
    EXPECT_EQ(pyInt(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(pyInt(-std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::min());
    EXPECT_EQ(pyInt(-9223372036854775808.0), std::numeric_limits<qint64>::min());
}
