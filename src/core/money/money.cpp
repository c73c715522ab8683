/*
 * Turns JSON values and typed text into Decimal, prints Decimals as Spanish-style text and
 * converts peso amounts to dollars. Strict parsing hands the value straight to Decimal; the
 * lenient route cleans the text first, and tryParseAmount strips grouping points before it joins
 * that route. On the way out, cup and usd build on cur, which builds on amount. The one piece of
 * mutable state is the base currency label, which cup reads and a mutex guards.
 */
#include "core/money/money.h"

#include "core/errors.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cmath>

namespace verallo {

namespace {

constexpr int kCupToUsdCutPlaces = 12;

// A function-local static is built on first use, so no initialisation order between source files
// matters. labelSlot is to be touched with this mutex held.
QMutex& labelMutex() {
    static QMutex mutex;
    return mutex;
}

QString& labelSlot() {
    static QString label = QStringLiteral("CUP");
    return label;
}

// Inner spaces go too, non-breaking ones included, so "1 234,5" comes out as "1234,5".
QString withoutWhitespace(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

} // namespace

Decimal Money::parse(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return Decimal();
    case Json::value_t::number_integer:
        return Decimal(value.get<long long>());
    // Kept apart from the signed case so that values above the range of long long do not wrap to
    // negative numbers.
    case Json::value_t::number_unsigned:
        return Decimal(value.get<unsigned long long>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Tested before the dump, because the JSON library writes NaN and infinity as null, which
        // is no number text.
        if (!std::isfinite(d))
            throw FormatException(QStringLiteral("Not a finite number"));
        // The dump of a double is its shortest round-trip text, so 0.1 reads as exactly 0.1.
        return Decimal::parse(value.dump());
    }
    case Json::value_t::string:
        return Decimal::parse(value.get_ref<const std::string&>());
    default:
        throw FormatException(QStringLiteral("Not a number: %1").arg(QString::fromUtf8(value.type_name())));
    }
}

Decimal Money::parse(const QString& text) {
    return Decimal::parse(text);
}

Decimal Money::parse(const std::string& text) {
    return Decimal::parse(text);
}

Decimal Money::parse(const char* text) {
    return Decimal::parse(text);
}

Decimal Money::round(const Decimal& value, int places) {
    return value.round(places);
}

std::optional<Decimal> Money::tryParse(const QString& text) noexcept {
    QString cleaned = withoutWhitespace(text);
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::tryParse(cleaned);
}

std::optional<Decimal> Money::tryParseAmount(const QString& text) noexcept {
    // A leading group of 1 to 3 digits (never starting with 0) followed by whole groups of three: the points
    // group thousands, as in "1.500" or "1.234,56". "1.5" and "0.500" stay decimals.
    static const QRegularExpression grouped(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([1-9][0-9]{0,2}(?:\.[0-9]{3})+(?:,[0-9]+)?)")));
    QString cleaned = withoutWhitespace(text);
    // "1.234,56" matches and goes on as "1234,56", which tryParse reads as 1234.56. "1.5" does not
    // match, so its point survives as the decimal one.
    if (grouped.match(cleaned).hasMatch())
        cleaned.remove(QLatin1Char('.'));
    return tryParse(cleaned);
}

QString Money::amount(const Decimal& value) {
    std::string fixed = value.toFixedStd(2);
    // The sign is set aside so that the grouping below counts digits alone; with it, "-123" would
    // come out as "-.123".
    const bool negative = fixed.front() == '-';
    if (negative)
        fixed.erase(0, 1);
    const auto point = fixed.find('.');
    const std::string integer = fixed.substr(0, point);
    const std::string decimals = fixed.substr(point + 1);

    std::string grouped;
    grouped.reserve(integer.size() + integer.size() / 3 + 1);
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A point goes in wherever a multiple of three digits is left: 1234567 gets one before
        // index 1 and one before index 4, giving "1.234.567". The test on i keeps a point from
        // leading "123456".
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped.push_back('.');
        grouped.push_back(integer[i]);
    }
    std::string text = negative ? "-" : "";
    text += grouped;
    // 1500 prints as "1.500", while 1234.5 prints as "1.234,50".
    if (decimals != "00")
        text += "," + decimals;
    return QString::fromStdString(text);
}

QString Money::fieldText(const Decimal& value) {
    return value.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Money::cur(const Decimal& value, const QString& currency) {
    return amount(value) + QLatin1Char(' ') + currency;
}

QString Money::cup(const Decimal& value) {
    return cur(value, baseCurrencyLabel());
}

QString Money::usd(const std::optional<Decimal>& value) {
    if (!value)
        return QStringLiteral("— USD");
    return cur(*value, QStringLiteral("USD"));
}

QString Money::qty(const Decimal& value) {
    std::string fixed = value.toFixedStd(3);
    // The point stops the stripping, so "100.000" shrinks to "100." and not to "1"; the point left
    // at the end is dropped next. "1.500" becomes "1.5".
    fixed.erase(fixed.find_last_not_of('0') + 1);
    if (fixed.back() == '.')
        fixed.pop_back();
    for (char& c : fixed) {
        if (c == '.')
            c = ',';
    }
    return QString::fromStdString(fixed);
}

std::optional<Decimal> Money::cupToUsd(const Decimal& amount, const std::optional<Decimal>& rate) {
    // This also keeps a zero rate out of the division below.
    if (!rate || rate->sign() <= 0)
        return std::nullopt;
    Decimal quotient = amount / *rate;
    // Cutting a non-terminating quotient at 12 decimals cannot move it across a half-cent boundary.
    if (!quotient.hasFiniteExpansion())
        quotient = quotient.truncate(kCupToUsdCutPlaces);
    // 1000 at a rate of 320 is exactly 3.125, which rounds to 3.13.
    return quotient.round(2);
}

// The copy is made while the lock is still held, so a label set later does not alter the one
// already returned.
QString Money::baseCurrencyLabel() {
    QMutexLocker lock(&labelMutex());
    return labelSlot();
}

void Money::setBaseCurrencyLabel(const QString& label) {
    QMutexLocker lock(&labelMutex());
    labelSlot() = label;
}

} // namespace verallo
