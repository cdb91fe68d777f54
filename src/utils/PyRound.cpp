#include "utils/PyRound.h"

#include "utils/BigUInt.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Beyond this count the power of ten is no longer exact as a double.
constexpr int kExactDecimals = 22;

} // namespace

double pyRound(double x, int decimals)
{
    if (std::isnan(x) || std::isinf(x) || x == 0.0)
        return x;
    if (decimals < 0)
        decimals = 0;

    const auto [negative, m, e] = binaryValue(x);
    if (e >= 0)
        return x;
    // x = m * 2^e has -e binary places, hence as many decimal places: more decimals change nothing.
    if (decimals > kExactDecimals && decimals >= -e)
        return x;

    // n = m * 10^decimals, d = 2^-e: the quotient and remainder are a shift and the bits shifted out.
    const auto k = std::size_t(-e);
    BigUInt q(m);
    q.mulPow10(decimals);
    const bool half = q.bit(k - 1);
    const bool belowHalf = q.anyBelow(k - 1);
    q.shiftRight(k);
    if (half && (belowHalf || q.isOdd()))
        q.addOne();

    double magnitude = 0.0;
    if (decimals <= kExactDecimals) {
        BigUInt p(1);
        p.mulPow10(decimals);
        magnitude = q.toDouble() / p.toDouble();
    } else if (!q.isZero()) {
        // The power of ten is inexact here: let a correctly rounding reader take the decimal value.
        const std::string text = q.toDecimal() + "e-" + std::to_string(decimals);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (ec != std::errc())
            return x;
        (void)end;
    }
    return negative ? -magnitude : magnitude;
}

qint64 pyInt(double x)
{
    const double r = pyRound(x, 0);
    if (std::isnan(r))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (r >= limit)
        return std::numeric_limits<qint64>::max();
    if (r < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}
