/*
 * Pins down the exact decimal type: which texts it reads, how it calculates and compares, and how
 * it turns back into text or machine numbers. Most tests walk a table of inputs and expected
 * texts, with the input as trace so that a failing row can be identified. Values are held exactly,
 * even quotients such as 1/3, and digits are lost only where rounding, truncation, text output or
 * a conversion asks for it.
 */
#include "core/errors.h"
#include "core/money/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>

using namespace verallo;

namespace {

// Malformed text throws FormatException, so a mistyped literal fails the test instead of turning
// into zero.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

} // namespace

TEST(Decimal, ParsesTheNumberGrammar) {
    // ".5" and "5." are accepted: a digit on either side of the point is enough. The sign, an exponent and
    // leading or trailing zeros are all allowed; the text form is the shortest exact one.
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {"0", "0"},
        {"-0", "0"},
        {"+5", "5"},
        {"007", "7"},
        {"1.50", "1.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-.5", "-0.5"},
        {"00.000", "0"},
        {"1e3", "1000"},
        {"1E3", "1000"},
        {"1e+2", "100"},
        {"1.5e-3", "0.0015"},
        {"123.456e1", "1234.56"},
        {"-2.5E-1", "-0.25"},
        {"0e10000", "0"},
        {"12345678901234567890.123456789", "12345678901234567890.123456789"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Decimal::parse(row.text).toStdString(), row.expected);
    }
    // Checked outside the table because the expected text is a 1 followed by 300 zeros.
    EXPECT_EQ(Decimal::parse("1e+300").toStdString(), "1" + std::string(300, '0'));
}

TEST(Decimal, RefusesAnythingElseWithAFormatError) {
    // The rows are std::string because one holds a NUL after the 1; as a C string it would end
    // there and read as a valid "1". The long exponents exceed any built-in integer and must not
    // wrap round into the allowed range. Zero padding does not hide an exponent of 10001.
    const std::string rows[] = {
        "",
        "-",
        "+",
        ".",
        "-.",
        "e3",
        ".e3",
        "1e",
        "1e+",
        "1e-",
        "1.2.3",
        " 1",
        "1 ",
        "1,5",
        "0x1F",
        "++1",
        "1-",
        "1e1.5",
        "nan",
        "inf",
        "-inf",
        "1_000",
        "١٢",
        "１",
        std::string("1\0", 2),
        "1e10001",
        "1e-10001",
        "1e999999999",
        "1e99999999999999999999999999",
        "5e0000000000000000000000000000000000010001",
    };
    for (const auto& text : rows) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Decimal::parse(text), FormatException);
        // Both entry points must agree: what parse throws on, tryParse answers with an empty
        // optional.
        EXPECT_FALSE(Decimal::tryParse(text).has_value());
    }
}

TEST(Decimal, ExponentBoundIsInclusive) {
    // 10000 zeros after the leading 1 make 10001 characters.
    EXPECT_EQ(Decimal::parse("1e10000").toStdString().size(), 10001u);
    EXPECT_EQ(Decimal::parse("1e-10000") * Decimal::pow10(10000), Decimal(1));
    // Leading zeros of the exponent do not count against the bound.
    EXPECT_EQ(Decimal::parse("1e000000000000000003"), Decimal(1000));
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ(d("1.005") * d("100"), d("100.5"));
    EXPECT_EQ(d("10") - d("10.01"), d("-0.01"));
    EXPECT_EQ(d("10") / d("4"), d("2.5"));
    // The quotient is kept as an exact fraction; a value cut to 0.333 would come back as 0.999.
    EXPECT_EQ(Decimal(1) / Decimal(3) * Decimal(3), Decimal(1));
    EXPECT_EQ(-d("2.5"), d("-2.5"));
    EXPECT_EQ(d("-2.5").abs(), d("2.5"));
    EXPECT_EQ(Decimal::fraction(Decimal(3), Decimal(8)), d("0.375"));
}

TEST(Decimal, DivisionByZeroRaises) {
    EXPECT_THROW(Decimal(1) / Decimal(0), ArgumentError);
    // Zero over zero is refused as well, and "0.0" counts as zero whatever its spelling.
    EXPECT_THROW(Decimal::fraction(Decimal(0), d("0.0")), ArgumentError);
}

TEST(Decimal, ComparesAndHashesByValue) {
    EXPECT_LT(d("-1"), d("0"));
    EXPECT_LT(d("0"), d("0.001"));
    EXPECT_GT(d("1e3"), d("999.999"));
    EXPECT_EQ(d("1.50"), d("15e-1"));
    EXPECT_EQ(d("-1").sign(), -1);
    EXPECT_EQ(d("-0.000").sign(), 0);
    EXPECT_TRUE(d("0.00").isZero());

    // Four ways of reaching 1.5 collapse into one entry and 2 is the other. This works only while
    // equal values also hash alike.
    std::unordered_set<Decimal> set{d("1.50"), d("1.5"), d("15e-1"), Decimal(3) / Decimal(2), d("2")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Decimal, RoundsHalfAwayFromZeroInFixedText) {
    // 2.675 is an exact half here and goes up to 2.68, where a binary double lies slightly below
    // it. The sign goes when nothing but zero is left, so -0.004 gives "0.00". Negative places act
    // like 0 in this text form: "1" at -2 stays "1".
    const struct {
        const char* value;
        int places;
        const char* text;
    } rows[] = {
        {"2.675", 2, "2.68"},      {"-0.005", 2, "-0.01"},     {"-0.004", 2, "0.00"},
        {"1.2345", 3, "1.235"},    {"0", 2, "0.00"},           {"5", 0, "5"},
        {"0.5", 0, "1"},           {"-0.5", 0, "-1"},          {"2.5", 0, "3"},
        {"-0.4", 0, "0"},          {"1234.567", 2, "1234.57"}, {"1", -2, "1"},
        {"999.995", 2, "1000.00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " @" + std::to_string(row.places));
        EXPECT_EQ(d(row.value).toFixedStd(row.places), row.text);
    }
    EXPECT_EQ((Decimal(1) / Decimal(3)).toFixedStd(5), "0.33333");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toFixedStd(2), "-0.67");
    EXPECT_EQ(d("1.5").toFixed(2), QStringLiteral("1.50"));
}

TEST(Decimal, RoundTruncateFloorCeil) {
    // Unlike in fixed text, negative places count to the left of the point: 1250 at -2 is halfway
    // between 1200 and 1300, so it rounds to 1300 and truncates to 1200.
    const struct {
        const char* value;
        int places;
        const char* rounded;
        const char* truncated;
    } rows[] = {
        {"2.675", 2, "2.68", "2.67"}, {"-2.675", 2, "-2.68", "-2.67"}, {"-0.004", 2, "0", "0"},
        {"1250", -2, "1300", "1200"}, {"-1250", -2, "-1300", "-1200"}, {"7", 3, "7", "7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value) + " @" + std::to_string(row.places));
        EXPECT_EQ(d(row.value).round(row.places).toStdString(), row.rounded);
        EXPECT_EQ(d(row.value).truncate(row.places).toStdString(), row.truncated);
    }
    EXPECT_EQ((Decimal(1) / Decimal(3)).truncate(12).toStdString(), "0.333333333333");
    EXPECT_EQ(d("2.7").floor(), Decimal(2));
    EXPECT_EQ(d("2.7").ceil(), Decimal(3));
    // Floor goes down and ceil goes up, not towards or away from zero, so the results swap sides
    // for negative values.
    EXPECT_EQ(d("-2.7").floor(), Decimal(-3));
    EXPECT_EQ(d("-2.7").ceil(), Decimal(-2));
}

TEST(Decimal, TextOfFractionsWithoutFiniteForm) {
    const auto third = Decimal(1) / Decimal(3);
    EXPECT_FALSE(third.hasFiniteExpansion());
    EXPECT_FALSE(third.scale().has_value());
    // Without a finite form the text stops at 20 decimals, and the last one is rounded: 2/3 ends
    // in 7 after 19 sixes.
    EXPECT_EQ(third.toStdString(), "0." + std::string(20, '3'));
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toStdString(), "-0." + std::string(19, '6') + "7");
    // Too small to show at 20 decimals: plain zero, without a sign.
    EXPECT_EQ((Decimal(-1) / (Decimal(3) * Decimal::pow10(25))).toStdString(), "0");
}

TEST(Decimal, ScaleAndIntegerness) {
    // Scale is the number of decimals the value needs, not the number typed: "1.50" needs 1, and
    // 1/40 is 0.025 and needs 3.
    const struct {
        Decimal value;
        int scale;
        bool integer;
    } rows[] = {
        {d("1.50"), 1, false},
        {d("1e-5"), 5, false},
        {d("100"), 0, true},
        {Decimal(1) / Decimal(8), 3, false},
        {Decimal(1) / Decimal(40), 3, false},
        {d("-4e2"), 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        EXPECT_EQ(row.value.scale(), row.scale);
        EXPECT_EQ(row.value.isInteger(), row.integer);
    }
}

TEST(Decimal, IntegerConversions) {
    constexpr auto max = std::numeric_limits<long long>::max();
    constexpr auto min = std::numeric_limits<long long>::min();
    EXPECT_EQ(Decimal(max).toStdString(), "9223372036854775807");
    // The magnitude of the minimum is one more than the maximum, so negating it as a long long
    // would overflow.
    EXPECT_EQ(Decimal(min).toStdString(), "-9223372036854775808");
    EXPECT_EQ(Decimal(std::numeric_limits<unsigned long long>::max()).toStdString(), "18446744073709551615");
    EXPECT_EQ(Decimal(max).toInt64(), max);
    EXPECT_EQ(Decimal(min).toInt64(), min);
    // Values out of range stop at the nearest limit and do not wrap or throw.
    EXPECT_EQ(d("1e30").toInt64(), max);
    EXPECT_EQ(d("-1e30").toInt64(), min);
    // The fraction is cut towards zero, unlike floor, which gives -3 for the same value.
    EXPECT_EQ(d("-2.7").toInt64(), -2);
    EXPECT_DOUBLE_EQ(d("0.25").toDouble(), 0.25);
}
