#include "engine/PyRound.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// A non-negative whole number of any size, little-endian 32-bit limbs. Only what the rounding needs.
class BigUInt final
{
public:
    explicit BigUInt(std::uint64_t v)
    {
        m_limbs.push_back(static_cast<std::uint32_t>(v));
        m_limbs.push_back(static_cast<std::uint32_t>(v >> 32));
        trim();
    }

    void mulSmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            const std::uint64_t cur = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
        if (carry)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
        trim();
    }

    void mulPow10(int exponent)
    {
        for (; exponent >= 9; exponent -= 9)
            mulSmall(1000000000u);
        for (; exponent > 0; --exponent)
            mulSmall(10u);
    }

    // Divides by 'divisor' in place and answers the remainder.
    std::uint32_t divSmall(std::uint32_t divisor)
    {
        std::uint64_t rem = 0;
        for (auto it = m_limbs.rbegin(); it != m_limbs.rend(); ++it) {
            const std::uint64_t cur = (rem << 32) | *it;
            *it = static_cast<std::uint32_t>(cur / divisor);
            rem = cur % divisor;
        }
        trim();
        return static_cast<std::uint32_t>(rem);
    }

    bool isZero() const { return m_limbs.empty(); }
    bool isOdd() const { return !m_limbs.empty() && (m_limbs.front() & 1u); }

    std::size_t bitLength() const
    {
        if (m_limbs.empty())
            return 0;
        return (m_limbs.size() - 1) * 32 + std::size_t(std::bit_width(m_limbs.back()));
    }

    bool bit(std::size_t k) const
    {
        const std::size_t limb = k / 32;
        return limb < m_limbs.size() && ((m_limbs[limb] >> (k % 32)) & 1u);
    }

    // Whether any of the bits below position k is set.
    bool anyBelow(std::size_t k) const
    {
        const std::size_t full = std::min(k / 32, m_limbs.size());
        for (std::size_t i = 0; i < full; ++i)
            if (m_limbs[i])
                return true;
        if (full < m_limbs.size() && k % 32)
            return (m_limbs[full] & ((1u << (k % 32)) - 1u)) != 0;
        return false;
    }

    void shiftRight(std::size_t k)
    {
        const std::size_t limbs = k / 32;
        const unsigned bits = unsigned(k % 32);
        if (limbs >= m_limbs.size()) {
            m_limbs.clear();
            return;
        }
        m_limbs.erase(m_limbs.begin(), m_limbs.begin() + std::ptrdiff_t(limbs));
        if (bits) {
            for (std::size_t i = 0; i < m_limbs.size(); ++i) {
                const std::uint32_t next = i + 1 < m_limbs.size() ? m_limbs[i + 1] : 0u;
                m_limbs[i] = (m_limbs[i] >> bits) | (next << (32 - bits));
            }
        }
        trim();
    }

    void addOne()
    {
        for (auto& limb : m_limbs) {
            if (++limb != 0)
                return;
        }
        m_limbs.push_back(1u);
    }

    // The bits from position 'from' upwards, at most 64 of them.
    std::uint64_t bitsFrom(std::size_t from) const
    {
        std::uint64_t out = 0;
        for (int i = 0; i < 64; ++i)
            if (bit(from + std::size_t(i)))
                out |= std::uint64_t(1) << i;
        return out;
    }

    // The nearest double, ties to even (infinity past the largest finite double).
    double toDouble() const
    {
        const std::size_t len = bitLength();
        if (len <= 53)
            return static_cast<double>(bitsFrom(0));
        const std::size_t shift = len - 53;
        std::uint64_t top = bitsFrom(shift);
        const bool half = bit(shift - 1);
        if (half && (anyBelow(shift - 1) || (top & 1u)))
            ++top; // 2^53 at most, still exact
        return std::ldexp(static_cast<double>(top), int(shift));
    }

    std::string toDecimal() const
    {
        if (isZero())
            return "0";
        BigUInt rest = *this;
        std::string out;
        while (!rest.isZero()) {
            std::uint32_t chunk = rest.divSmall(1000000000u);
            for (int i = 0; i < 9 && (chunk || !rest.isZero()); ++i) {
                out.push_back(char('0' + chunk % 10));
                chunk /= 10;
            }
        }
        return {out.rbegin(), out.rend()};
    }

private:
    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

// Beyond this count the power of ten is no longer exact as a double.
constexpr int kExactDecimals = 22;

} // namespace

double pyRound(double x, int decimals)
{
    if (std::isnan(x) || std::isinf(x) || x == 0.0)
        return x;
    if (decimals < 0)
        decimals = 0;

    const auto bits = std::bit_cast<std::uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const int biased = int((bits >> 52) & 0x7ffu);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    const std::uint64_t m = biased ? fraction | (std::uint64_t(1) << 52) : fraction;
    const int e = biased ? biased - 1075 : -1074;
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
