#pragma once

#include <gmpxx.h>

#include <QString>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verallo {

// An exact rational number for money and quantities. Sums, differences and products of decimals stay
// decimals; a quotient may be a fraction without a finite decimal form (1/3), which is kept exactly until it
// is rounded or cut for display or storage. Doubles never enter: construction from floating point is deleted.
class Decimal {
public:
    // Exponents beyond this bound are refused at parse time: "1e999999999" would otherwise make GMP try to
    // build a number with a billion digits.
    static constexpr int kMaxExponent = 10000;

    Decimal() = default;
    Decimal(int value) : m_value(static_cast<long>(value)) {}
    Decimal(long value) : m_value(value) {}
    Decimal(long long value);
    Decimal(unsigned value) : m_value(static_cast<unsigned long>(value)) {}
    Decimal(unsigned long value) : m_value(value) {}
    Decimal(unsigned long long value);
    Decimal(float) = delete;
    Decimal(double) = delete;
    Decimal(long double) = delete;

    // Parses [+-]digits[.digits][(e|E)[+-]digits]. The mantissa needs at least one digit on either side of
    // the point, so ".5" and "5." are accepted (half-typed input such as "5," is common) while ".", "", "-"
    // and "e5" are not. No spaces, grouping marks or other characters are allowed. Raises FormatException.
    static Decimal parse(std::string_view text);
    static Decimal parse(const QString& text);
    static Decimal parse(const std::string& text) { return parse(std::string_view(text)); }
    static Decimal parse(const char* text) {
        return parse(text ? std::string_view(text) : std::string_view());
    }
    static std::optional<Decimal> tryParse(std::string_view text) noexcept;
    static std::optional<Decimal> tryParse(const QString& text) noexcept;
    static std::optional<Decimal> tryParse(const std::string& text) noexcept {
        return tryParse(std::string_view(text));
    }
    static std::optional<Decimal> tryParse(const char* text) noexcept {
        return tryParse(std::string_view(text));
    }

    // numerator / denominator; raises ArgumentError when the denominator is zero.
    static Decimal fraction(const Decimal& numerator, const Decimal& denominator);
    static Decimal pow10(int exponent);

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other);
    Decimal& operator-=(const Decimal& other);
    Decimal& operator*=(const Decimal& other);
    // Exact division; raises ArgumentError for a zero divisor.
    Decimal& operator/=(const Decimal& other);

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
    friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.m_value == b.m_value; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.compare(b) <=> 0; }

    // -1, 0 or 1.
    int compare(const Decimal& other) const;
    int sign() const;
    bool isZero() const { return sign() == 0; }
    bool isNegative() const { return sign() < 0; }
    Decimal abs() const;
    bool isInteger() const;
    // True when the value has a finite decimal form: its reduced denominator has no prime factor but 2 and 5.
    bool hasFiniteExpansion() const;
    // The number of decimals of the finite form; nothing for a fraction without one.
    std::optional<int> scale() const;

    // Half away from zero at `places` decimals (negative places round to tens, hundreds...); never -0.
    Decimal round(int places = 0) const;
    // Towards zero at `places` decimals.
    Decimal truncate(int places = 0) const;
    Decimal floor() const;
    Decimal ceil() const;

    // Plain text with exactly `places` decimals (none and no point for 0), rounded half away from zero:
    // "-1234.57". Never "-0.00". Negative places count as 0.
    std::string toFixedStd(int places) const;
    QString toFixed(int places) const;
    // The shortest exact plain text ("12.5", "-3", "0.001"), never exponent form. A fraction without a finite
    // decimal form is rounded half away from zero at kMaxFractionDigits decimals, trailing zeros removed.
    std::string toStdString() const;
    QString toString() const;
    static constexpr int kMaxFractionDigits = 20;

    // Integer part, towards zero; clamped to the int64 range.
    std::int64_t toInt64() const;
    // For charts and layout only; never for arithmetic on money.
    double toDouble() const;

    std::size_t hash() const;

    const mpq_class& raw() const { return m_value; }

private:
    explicit Decimal(mpq_class value);

    mpq_class m_value; // always canonical (lowest terms, positive denominator)
};

} // namespace verallo

template <> struct std::hash<verallo::Decimal> {
    std::size_t operator()(const verallo::Decimal& d) const noexcept { return d.hash(); }
};

namespace verallo {
inline std::size_t qHash(const Decimal& d, std::size_t seed = 0) noexcept {
    return d.hash() ^ seed;
}
} // namespace verallo
