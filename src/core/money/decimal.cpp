/*
 * Does exact decimal arithmetic on GMP rationals. Text enters through parseRational, which gathers
 * the digits into one integer and divides or multiplies it by a power of ten. Rounding and fixed
 * printing share a path: roundedScaled moves the wanted decimals into an integer, then unscale
 * turns it back into a value or fixedText places the point. Values are kept in lowest terms, which
 * comparison, scale and hash rely on.
 */
#include "core/money/decimal.h"

#include "core/errors.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

namespace verallo {

namespace {

constexpr std::size_t kSourceShown = 80;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

mpz_class power10(unsigned long exponent) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, exponent);
    return result;
}

// mpz_class takes a long but not a long long, so a value that fits long goes in directly and a
// larger one, possible where long has 32 bits, goes through its decimal text.
mpz_class fromStdInteger(long long value) {
    if (value >= LONG_MIN && value <= LONG_MAX)
        return mpz_class(static_cast<long>(value));
    return mpz_class(std::to_string(value), 10);
}

mpz_class fromStdInteger(unsigned long long value) {
    if (value <= ULONG_MAX)
        return mpz_class(static_cast<unsigned long>(value));
    return mpz_class(std::to_string(value), 10);
}

// Parses the grammar documented on Decimal::parse without raising; nothing for any text outside it.
std::optional<mpq_class> parseRational(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < n && isDigit(s[i]))
        ++i;
    const std::string_view intDigits = s.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < n && s[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        fracDigits = s.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;

    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < n && isDigit(s[i])) {
            // Saturate instead of overflowing; anything past the bound is refused below anyway.
            if (exponent <= Decimal::kMaxExponent)
                exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        // An e without digits is refused, and so is an exponent beyond 10000 in either direction,
        // before any power of ten is built.
        if (i == expStart || exponent > Decimal::kMaxExponent)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    std::string digits;
    digits.reserve(intDigits.size() + fracDigits.size());
    digits.append(intDigits);
    digits.append(fracDigits);
    // A mantissa of zeros ends here, so "-0.00" becomes plain 0 and "0e9000" builds no large
    // power.
    const auto firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return mpq_class(0);
    digits.erase(0, firstNonZero);

    mpz_class numerator(digits, 10);
    if (negative)
        numerator = -numerator;
    // The decimals left after applying the exponent: "12.50e1" gives digits 1250 and scale 2 - 1 =
    // 1, so 1250/10 = 125; "1.5e3" gives 15 and scale 1 - 3 = -2, so 15 * 100 = 1500.
    const long long scale = static_cast<long long>(fracDigits.size()) - exponent;
    mpq_class value;
    if (scale >= 0) {
        value = mpq_class(numerator, power10(static_cast<unsigned long>(scale)));
        // The constructor does not reduce the fraction; 1250/100 has to become 25/2 here.
        value.canonicalize();
    } else {
        value = mpq_class(numerator * power10(static_cast<unsigned long>(-scale)));
    }
    return value;
}

// The integer nearest to value * 10^places, halves away from zero: trunc((2|n| + d) / (2d)) with n's sign.
mpz_class roundedScaled(const mpq_class& value, int places) {
    mpq_class scaled = value;
    if (places >= 0)
        scaled *= power10(static_cast<unsigned long>(places));
    else
        scaled /= power10(static_cast<unsigned long>(-static_cast<long long>(places)));
    const mpz_class& n = scaled.get_num();
    const mpz_class& d = scaled.get_den();
    // For 2.345 at 2 places n/d is 469/2, so (938 + 2) / 4 = 235; the sign is put back afterwards,
    // so -2.345 gives -235.
    mpz_class magnitude = (2 * abs(n) + d) / (2 * d); // operands are positive: truncation is the floor
    return sgn(n) < 0 ? mpz_class(-magnitude) : magnitude;
}

mpq_class unscale(const mpz_class& integer, int places) {
    mpq_class result;
    if (places >= 0)
        result = mpq_class(integer, power10(static_cast<unsigned long>(places)));
    else
        result = mpq_class(integer * power10(static_cast<unsigned long>(-static_cast<long long>(places))));
    result.canonicalize();
    return result;
}

std::string fixedText(const mpz_class& scaledInteger, int places) {
    std::string digits = mpz_class(abs(scaledInteger)).get_str();
    // Padding leaves at least one digit before the point: 5 at 2 places becomes "005", then
    // "0.05".
    const auto width = static_cast<std::size_t>(places) + 1;
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    // The sign comes from the rounded integer, so an amount that rounded to zero prints without a
    // minus.
    if (sgn(scaledInteger) < 0)
        digits.insert(0, 1, '-');
    return digits;
}

FormatException formatError(std::string_view text) {
    std::string_view shown = text.substr(0, kSourceShown);
    QString source = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    if (text.size() > kSourceShown)
        source += QStringLiteral("…");
    return FormatException(QStringLiteral("Invalid decimal"), source);
}

} // namespace

// Stores the value as given, so callers must pass it canonical: equality, isInteger, scale and
// hash all read the reduced numerator and denominator.
Decimal::Decimal(mpq_class value) : m_value(std::move(value)) {}

Decimal::Decimal(long long value) : m_value(fromStdInteger(value)) {}

Decimal::Decimal(unsigned long long value) : m_value(fromStdInteger(value)) {}

Decimal Decimal::parse(std::string_view text) {
    auto value = parseRational(text);
    if (!value)
        throw formatError(text);
    return Decimal(std::move(*value));
}

Decimal Decimal::parse(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<Decimal> Decimal::tryParse(std::string_view text) noexcept {
    auto value = parseRational(text);
    if (!value)
        return std::nullopt;
    return Decimal(std::move(*value));
}

std::optional<Decimal> Decimal::tryParse(const QString& text) noexcept {
    const QByteArray bytes = text.toUtf8();
    return tryParse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Decimal Decimal::fraction(const Decimal& numerator, const Decimal& denominator) {
    return numerator / denominator;
}

// unscale divides by 10^places, so the negated exponent gives 10^exponent: 3 becomes 1000 and -2
// becomes 1/100.
Decimal Decimal::pow10(int exponent) {
    return Decimal(unscale(mpz_class(1), -exponent));
}

Decimal Decimal::operator-() const {
    return Decimal(mpq_class(-m_value));
}

Decimal& Decimal::operator+=(const Decimal& other) {
    m_value += other.m_value;
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& other) {
    m_value -= other.m_value;
    return *this;
}

Decimal& Decimal::operator*=(const Decimal& other) {
    m_value *= other.m_value;
    return *this;
}

Decimal& Decimal::operator/=(const Decimal& other) {
    // GMP answers a zero divisor with an arithmetic signal rather than a C++ exception, so the
    // check has to come first.
    if (other.isZero())
        throw ArgumentError(QStringLiteral("Division by zero"));
    m_value /= other.m_value;
    return *this;
}

int Decimal::compare(const Decimal& other) const {
    const int c = cmp(m_value, other.m_value);
    return (c > 0) - (c < 0);
}

int Decimal::sign() const {
    return sgn(m_value);
}

Decimal Decimal::abs() const {
    return Decimal(mpq_class(::abs(m_value)));
}

bool Decimal::isInteger() const {
    return m_value.get_den() == 1;
}

bool Decimal::hasFiniteExpansion() const {
    return scale().has_value();
}

std::optional<int> Decimal::scale() const {
    // Both prime factors of ten are divided out of the denominator and counted; a remainder other
    // than 1, as the 3 in 1/6, means there is no finite form.
    mpz_class rest = m_value.get_den();
    const auto twos = mpz_scan1(rest.get_mpz_t(), 0);
    mpz_tdiv_q_2exp(rest.get_mpz_t(), rest.get_mpz_t(), twos);
    mpz_class five(5);
    const auto fives = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), five.get_mpz_t());
    if (rest != 1)
        return std::nullopt;
    // Each decimal place supplies one 2 and one 5, so the larger count decides: 1/40 has 2^3 * 5
    // and needs 3 places, 0.025.
    const auto places = std::max<unsigned long>(twos, fives);
    if (places > static_cast<unsigned long>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(places);
}

Decimal Decimal::round(int places) const {
    return Decimal(unscale(roundedScaled(m_value, places), places));
}

// Cuts where round would round: 2.349 at 2 places is scaled to 234.9, cut to 234 and becomes 2.34;
// -2.349 becomes -2.34.
Decimal Decimal::truncate(int places) const {
    mpq_class scaled = m_value * pow10(places).m_value;
    mpz_class integer;
    mpz_tdiv_q(integer.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    return Decimal(unscale(integer, places));
}

Decimal Decimal::floor() const {
    mpz_class integer;
    // The quotient is rounded down, so -2.5 gives -3 where truncation would give -2.
    mpz_fdiv_q(integer.get_mpz_t(), m_value.get_num_mpz_t(), m_value.get_den_mpz_t());
    return Decimal(mpq_class(integer));
}

Decimal Decimal::ceil() const {
    mpz_class integer;
    mpz_cdiv_q(integer.get_mpz_t(), m_value.get_num_mpz_t(), m_value.get_den_mpz_t());
    return Decimal(mpq_class(integer));
}

std::string Decimal::toFixedStd(int places) const {
    places = std::max(places, 0);
    return fixedText(roundedScaled(m_value, places), places);
}

QString Decimal::toFixed(int places) const {
    return QString::fromStdString(toFixedStd(places));
}

std::string Decimal::toStdString() const {
    // At its own scale a finite value loses nothing to rounding and gets no trailing zeros after
    // the point: 25/2 has scale 1 and gives "12.5".
    if (const auto exact = scale())
        return toFixedStd(*exact);
    std::string text = toFixedStd(kMaxFractionDigits);
    // The text has 20 decimals and so a point, which keeps the trimming off the integer part; when
    // every decimal was 0 the point goes too, leaving "0" for a tiny fraction.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

QString Decimal::toString() const {
    return QString::fromStdString(toStdString());
}

std::int64_t Decimal::toInt64() const {
    mpz_class integer;
    mpz_tdiv_q(integer.get_mpz_t(), m_value.get_num_mpz_t(), m_value.get_den_mpz_t());
    static const mpz_class maxValue = fromStdInteger(std::numeric_limits<long long>::max());
    static const mpz_class minValue = fromStdInteger(std::numeric_limits<long long>::min());
    if (integer > maxValue)
        return std::numeric_limits<std::int64_t>::max();
    if (integer < minValue)
        return std::numeric_limits<std::int64_t>::min();
    // Where long has 32 bits, a value inside the int64 range may still not fit it and is converted
    // through its text.
    if (integer.fits_slong_p())
        return integer.get_si();
    return std::strtoll(integer.get_str().c_str(), nullptr, 10);
}

double Decimal::toDouble() const {
    return m_value.get_d();
}

std::size_t Decimal::hash() const {
    // The limbs mixed in below hold magnitudes only, so the sign seeds the hash to tell 5 from -5.
    std::size_t h = static_cast<std::size_t>(sign() + 1);
    const auto mix = [&h](mpz_srcptr z) {
        const std::size_t limbs = mpz_size(z);
        for (std::size_t i = 0; i < limbs; ++i)
            h = h * 1099511628211ULL ^ static_cast<std::size_t>(mpz_getlimbn(z, static_cast<mp_size_t>(i)));
        h = h * 1099511628211ULL ^ limbs;
    };
    mix(m_value.get_num_mpz_t());
    mix(m_value.get_den_mpz_t());
    return h;
}

} // namespace verallo
