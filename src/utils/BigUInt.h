#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A non-negative whole number of any size in 32-bit limbs, with only what exact decimal rounding of doubles
// needs: the divisor there is always a power of two, so quotient and remainder are a shift and the bits
// shifted out.
class BigUInt final
{
public:
    explicit BigUInt(std::uint64_t v);

    void mulSmall(std::uint32_t factor);
    void mulPow10(int exponent);
    // Divides in place and answers the remainder.
    std::uint32_t divSmall(std::uint32_t divisor);
    void shiftRight(std::size_t k);
    void addOne();

    bool isZero() const { return m_limbs.empty(); }
    bool isOdd() const { return !m_limbs.empty() && (m_limbs.front() & 1u); }
    std::size_t bitLength() const;
    bool bit(std::size_t k) const;
    // Whether any bit below position k is set.
    bool anyBelow(std::size_t k) const;

    // The nearest double, ties to even; infinity past the largest finite double.
    double toDouble() const;
    std::string toDecimal() const;

private:
    std::uint64_t bitsFrom(std::size_t from) const; // at most 64 bits from position 'from' up
    void trim();

    std::vector<std::uint32_t> m_limbs; // least significant first, no leading zero limbs
};

// The exact value of a finite double: (-1)^negative * m * 2^e.
struct BinaryValue
{
    bool negative = false;
    std::uint64_t m = 0;
    int e = 0;
};
BinaryValue binaryValue(double x);
