/*
 * Covers money from input to display: strict parsing of JSON values and texts, two lenient parsers
 * for typed text, rounding, formatted output and conversion at a rate. The strict parser throws
 * FormatException, while the lenient ones answer with an empty optional. Output uses a point
 * between thousands and a comma for decimals, so the tests also settle when a typed point means
 * grouping and when it means a fraction. The base currency label is process-wide state, which the
 * test that changes it must put back.
 */
#include "core/errors.h"
#include "core/money/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace verallo;

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// Restores the process-wide label whatever a test leaves in it.
struct BaseLabelGuard {
    // Read when the guard is built, so the guard has to be declared before the first change of the
    // label.
    QString saved = Money::baseCurrencyLabel();
    ~BaseLabelGuard() { Money::setBaseCurrencyLabel(saved); }
};

} // namespace

TEST(Money, ParseReadsNullNumbersAndNumericTexts) {
    // The two integer limits show that whole numbers do not pass through a double, which holds
    // just 53 significant bits and would change their last digits.
    const struct {
        Json value;
        const char* expected;
    } rows[] = {
        {Json(nullptr), "0"},
        {Json(5), "5"},
        {Json(-7), "-7"},
        {Json(std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {Json(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
        // Doubles read through their shortest round-trip text, never their binary value.
        {Json(0.1), "0.1"},
        {Json(2.675), "2.675"},
        {Json(-0.0), "0"},
        {Json(1e-7), "0.0000001"},
        {Json(1234.5), "1234.5"},
        {Json::parse("12.30"), "12.3"},
        {Json("12.50"), "12.5"},
        {Json("-3e2"), "-300"},
        {Json(".5"), "0.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.dump());
        EXPECT_EQ(Money::parse(row.value).toStdString(), row.expected);
    }
    // The double nearest to 1e300 is not exactly that power of ten; equality holds because its
    // text is what gets read.
    EXPECT_EQ(Money::parse(Json(1e300)), Decimal::pow10(300));
    EXPECT_EQ(Money::parse(QStringLiteral("1.25")), d("1.25"));
    EXPECT_EQ(Money::parse("1.25"), d("1.25"));
    EXPECT_EQ(Money::parse(std::string("1.25")), d("1.25"));
}

TEST(Money, ParseRaisesItsFormatError) {
    // A decimal comma is refused here, although tryParse accepts it. Empty text is an error too,
    // while a JSON null reads as zero.
    const Json rows[] = {
        Json(""),
        Json("abc"),
        Json(" 5"),
        Json("1,5"),
        Json("1.234,5"),
        Json(true),
        Json::object({{"a", 1}}),
        Json::array({1}),
        Json(std::nan("")),
        Json(std::numeric_limits<double>::infinity()),
    };
    for (const auto& value : rows) {
        // JSON has no form for NaN or infinity, so both of those rows show up as null in the
        // trace.
        SCOPED_TRACE(value.dump());
        EXPECT_THROW(Money::parse(value), FormatException);
    }
    EXPECT_THROW(Money::parse(QString()), FormatException);
    EXPECT_THROW(Money::parse(QStringLiteral("12 CUP")), FormatException);
}

TEST(Money, RoundsHalfAwayFromZero) {
    const struct {
        const char* value;
        int places;
        const char* expected;
    } rows[] = {
        {"2.675", 2, "2.68"}, {"-0.005", 2, "-0.01"}, {"-0.004", 2, "0"},  {"0.005", 2, "0.01"},
        {"1.5", 0, "2"},      {"-1.5", 0, "-2"},      {"2.5", 0, "3"},     {"1.05", 1, "1.1"},
        {"-1.05", 1, "-1.1"}, {"1.2345", 3, "1.235"}, {"12.3", 2, "12.3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " @" + std::to_string(row.places));
        const Decimal rounded = Money::round(d(row.value), row.places);
        // Rounding works on the value and does not pad: 12.3 at 2 places stays "12.3".
        EXPECT_EQ(rounded.toStdString(), row.expected);
    }
    // Without a second argument the result has 2 places.
    EXPECT_EQ(Money::round(d("3.14159")), d("3.14"));
    EXPECT_EQ(Money::round(Decimal(2) / Decimal(3)), d("0.67"));
    EXPECT_EQ(Money::round(d("-0.004")).sign(), 0);
}

TEST(Money, AmountText) {
    // Rounding to cents comes before the choice of format. So 999.999 becomes 1000.00 and then
    // prints as "1.000" with no cents, and -0.004 becomes a plain "0" with no sign. Cents are
    // shown as a pair or not at all: 12.3 gives "12,30".
    const struct {
        const char* value;
        const char* text;
    } rows[] = {
        {"1234.5", "1.234,50"},
        {"1234", "1.234"},
        {"-1234.567", "-1.234,57"},
        {"999.999", "1.000"},
        {"0.005", "0,01"},
        {"-0.004", "0"},
        {"12.3", "12,30"},
        {"100", "100"},
        {"1000000", "1.000.000"},
        {"0.5", "0,50"},
        {"-0.5", "-0,50"},
        {"0", "0"},
        {"-1000", "-1.000"},
        {"123456789.125", "123.456.789,13"},
        {"-999999.995", "-1.000.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Money::amount(d(row.value)), QString::fromUtf8(row.text));
    }
}

TEST(Money, CurrencyTexts) {
    BaseLabelGuard guard;
    Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
    EXPECT_EQ(Money::cur(d("1234.5"), QStringLiteral("EUR")), QStringLiteral("1.234,50 EUR"));
    EXPECT_EQ(Money::cup(d("-0.004")), QStringLiteral("0 CUP"));
    EXPECT_EQ(Money::usd(d("3.03")), QStringLiteral("3,03 USD"));
    // A missing amount shows a dash, which keeps it apart from a real zero.
    EXPECT_EQ(Money::usd(std::nullopt), QStringLiteral("— USD"));

    // The label is looked up at each call, so a change shows in the next text.
    Money::setBaseCurrencyLabel(QStringLiteral("MLC"));
    EXPECT_EQ(Money::cup(d("1000")), QStringLiteral("1.000 MLC"));
}

TEST(Money, QuantityText) {
    // Quantities keep up to 3 decimals, drop trailing zeros and have no thousands separator, so
    // 1000.5 prints as "1000,5" and not in the style of amounts. 9.9996 rounds to 10.000 and is
    // then trimmed to "10".
    const struct {
        const char* value;
        const char* text;
    } rows[] = {
        {"2.5", "2,5"},       {"1.2345", "1,235"}, {"10", "10"},     {"12.340", "12,34"},
        {"0.0004", "0"},      {"1.0005", "1,001"}, {"-2.5", "-2,5"}, {"-0.0004", "0"},
        {"1000.5", "1000,5"}, {"100", "100"},      {"0.1", "0,1"},   {"9.9996", "10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Money::qty(d(row.value)), QString::fromUtf8(row.text));
    }
}

TEST(Money, CupToUsd) {
    // The quotient is rounded to cents, half away from zero: 5 / 1000 is 0.005 and gives 0.01, but
    // 4.99 / 1000 is 0.00499 and gives 0. A missing, zero or negative rate gives no result, which
    // is not the same as a result of 0.
    const struct {
        const char* amount;
        std::optional<Decimal> rate;
        std::optional<Decimal> expected;
    } rows[] = {
        {"1000", d("330"), d("3.03")},   {"-1000", d("330"), d("-3.03")},
        {"1", d("3"), d("0.33")},        {"2", d("3"), d("0.67")},
        {"5", d("1000"), d("0.01")},     {"4.99", d("1000"), d("0")},
        {"0", d("330"), d("0")},         {"1000", d("0"), std::nullopt},
        {"1000", d("-5"), std::nullopt}, {"1000", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.amount) + " / " + (row.rate ? row.rate->toStdString() : "none"));
        EXPECT_EQ(Money::cupToUsd(d(row.amount), row.rate), row.expected);
    }
}

TEST(Money, TryParse) {
    // Whitespace goes even between digits and a comma turns into a point; what remains must then
    // be a valid number. An exponent beyond the bound ends as an empty optional and not as an
    // exception.
    const struct {
        const char* text;
        std::optional<Decimal> expected;
    } rows[] = {
        {"12,5", d("12.5")},
        {" 12,5 ", d("12.5")},
        {"1 234", d("1234")},
        {"\t3\n", d("3")},
        {"1\u00A0234", d("1234")}, // a no-break space pasted from formatted text
        {"-0,25", d("-0.25")},
        {",5", d("0.5")},
        {"5,", d("5")},
        {"1e3", d("1000")},
        {"1.5", d("1.5")},
        // The comma becomes a second point.
        {"1.234,5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5.5", std::nullopt},
        {"12 CUP", std::nullopt},
        {"1e99999", std::nullopt},
        {"١٢٣", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Money::tryParse(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(Money, TryParseAmount) {
    // A single point is ambiguous. It counts as grouping when one to three digits, the first not
    // 0, are followed by exactly three: "1.500" is 1500, while "1.5", "1.2345" and "1234.567" stay
    // fractions. Once a decimal comma follows, the points before it are grouping, so "1.234,5" is
    // read here although tryParse refuses it. A comma with no digits after it is refused in
    // "1.234,".
    const struct {
        const char* text;
        std::optional<Decimal> expected;
    } rows[] = {
        {"1.234,56", d("1234.56")},  {"1.500", d("1500")},
        {"1.5", d("1.5")},           {"0.500", d("0.5")}, // a leading 0 never starts a thousands group
        {"12,5", d("12.5")},         {"  1 234  ", d("1234")},
        {"1.234.567", d("1234567")}, {"1.234,5", d("1234.5")},
        {"-1.234", d("-1.234")}, // the grouping pattern needs a leading digit 1 to 9
        {"1234.567", d("1234.567")}, {"1.23", d("1.23")},
        {"1.2345", d("1.2345")},     {"12.345.678,9", d("12345678.9")},
        {"1 . 500", d("1500")},      {"1,234.56", std::nullopt},
        {"1.234,", std::nullopt},    {"1.234.56", std::nullopt},
        {"", std::nullopt},          {"abc", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Money::tryParseAmount(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(Money, TryParsersNeverThrowOnGarbage) {
    QString loneSurrogates;
    loneSurrogates.append(QChar(0xD800)).append(QChar(0xDFFF)).append(QStringLiteral("1"));
    // The two long rows test size as well as form. The last is "1." followed by "000." 30000
    // times, so it looks like valid grouping up to its final point and gives a pattern matcher
    // every chance to go deep before it fails.
    const QString rows[] = {
        QStringLiteral("--1"),
        QStringLiteral("+-1"),
        QStringLiteral("1e"),
        QStringLiteral("e1"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral("-"),
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("0x10"),
        QStringLiteral("1_000"),
        QStringLiteral("1e999999999"),
        QStringLiteral("1e-99999999999999999999999999"),
        QStringLiteral("1.２３４"),
        QString(QChar(0)),
        loneSurrogates,
        QString(100000, QLatin1Char('9')) + QStringLiteral("x"),
        QStringLiteral("1.") +
            QString(30000, QLatin1Char('0')).replace(QLatin1Char('0'), QStringLiteral("000.")),
    };
    for (const auto& text : rows) {
        SCOPED_TRACE(text.left(40).toStdString());
        // The inner check sits inside the outer one, so a wrongly accepted text and an escaping
        // exception are both reported, and the remaining rows still run.
        EXPECT_NO_THROW(EXPECT_FALSE(Money::tryParse(text).has_value()));
        EXPECT_NO_THROW(EXPECT_FALSE(Money::tryParseAmount(text).has_value()));
    }
}
