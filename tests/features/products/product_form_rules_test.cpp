/*
 * Checks the text rules of the product form and its peso conversion against fixed inputs and exact
 * Spanish messages. Each rule takes the raw text of a field, some with a flag, and returns nullopt
 * when the text is acceptable or the message to show. The conversion helpers take the amount, its
 * currency, a number of decimals for pesos and optional rates, and return nullopt when there is
 * nothing to convert with. No state passes from one test to the next.
 */
#include "features/products/data/product_form_rules.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::product_rules;

namespace {

// These are compared whole with what the rules return, so rewording a message in the rules breaks
// the tests until the same text is put here.
const QString kMoney = QStringLiteral("Escribe un importe con números, por ejemplo 1500");
const QString kTwoDecimals = QStringLiteral("Usa como máximo 2 decimales");
const QString kQuantity = QStringLiteral("Escribe una cantidad con números (0 o más)");
const QString kFraction = QStringLiteral("Quita los decimales o activa «Fraccionable»");
const QString kPack = QStringLiteral("Escribe un número mayor que 0, o déjalo vacío");
const QString kThreeDecimals = QStringLiteral("Usa como máximo 3 decimales");

// Gives "no error" the rules' own return type, so the case tables and the comparisons can use it
// beside a real message.
std::optional<QString> none() {
    return std::nullopt;
}

TEST(ProductFormRules, PricesReadSpanishAmounts) {
    struct Case {
        const char* text;
        std::optional<QString> error;
    };
    // A dot before three digits groups thousands, so "1.500" passes as 1500, while "1.5" passes as
    // a decimal. A comma always marks decimals: "1,234" has three of them and is refused.
    const Case cases[] = {
        {"1500", none()},     {"1.500", none()},       {"1,5", none()}, {"1.5", none()}, {"0", none()},
        {"1.234,50", none()}, {"1,234", kTwoDecimals}, {"-5", kMoney},  {"", kMoney},    {"doce", kMoney},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(moneyError(QString::fromUtf8(c.text)), c.error);
    }
}

TEST(ProductFormRules, QuantitiesAreWholeUnlessFractionsAreAllowed) {
    EXPECT_EQ(quantityError(QStringLiteral("12"), false), none());
    // Unlike a price, a quantity does not group thousands. The text is a valid number, so the
    // answer is the message about fractions and not the one about digits.
    EXPECT_EQ(quantityError(QStringLiteral("1.500"), false), kFraction) << "1.500 is one and a half here";
    EXPECT_EQ(quantityError(QStringLiteral("1,5"), true), none());
    EXPECT_EQ(quantityError(QStringLiteral(""), true), kQuantity);
    EXPECT_EQ(quantityError(QStringLiteral("-1"), true), kQuantity);
}

TEST(ProductFormRules, CostIsOptionalOnlyInCup) {
    // The flag tells that the cost is in a foreign currency. It only decides whether an empty text
    // is an error; a cost that is typed goes through the same two-decimal limit.
    EXPECT_EQ(costError(QString(), false), none());
    EXPECT_EQ(costError(QString(), true), QStringLiteral("Escribe el costo: con USD o EUR es obligatorio"));
    EXPECT_EQ(costError(QStringLiteral("1,234"), false), kTwoDecimals);
    EXPECT_EQ(costError(QStringLiteral("80"), true), none());
}

TEST(ProductFormRules, PackSizeIsEmptyOrPositiveWithThreeDecimals) {
    struct Case {
        const char* text;
        bool fraction;
        std::optional<QString> error;
    };
    // Values count, not typed digits: "2.0" is whole and passes without fractions, and "1.2000"
    // passes the limit of three decimals because its last zeros add nothing. "1.2345" really needs
    // four.
    const Case cases[] = {
        {"", false, none()},       {"  ", false, none()},
        {"0", true, kPack},        {"-2", true, kPack},
        {"x", true, kPack},        {"2.0", false, none()},
        {"2.5", false, kFraction}, {"2,5", true, none()},
        {"1.2000", true, none()},  {"1.2345", true, kThreeDecimals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(packSizeError(QString::fromUtf8(c.text), c.fraction), c.error);
    }
}

TEST(ProductFormRules, NameAndUnitMustNotBeBlank) {
    EXPECT_EQ(nameError(QStringLiteral("Café")), none());
    EXPECT_EQ(unitError(QStringLiteral("libra")), none());
    // Blank, or only characters that show nothing.
    for (const QString& blank : {QStringLiteral("  "), QString::fromUtf8("\u200B\u200E"), QString(QChar(0)),
                                 QString::fromUtf8("\u0301 \u2060")}) {
        SCOPED_TRACE(blank.toStdString());
        EXPECT_EQ(nameError(blank), QStringLiteral("Escribe el nombre del producto"));
        EXPECT_EQ(unitError(blank), QStringLiteral("Elige cómo se vende (unidad, libra, caja…)"));
    }
}

TEST(ProductFormCurrencies, ConvertsAndDescribesForeignAmounts) {
    const std::optional<Decimal> rate = Decimal::parse("365.5");
    // 2.50 × 365.5 is 913.75, which becomes 914 with 0 decimals and stays 913.75 with 2.
    EXPECT_EQ(toCup(QStringLiteral("2,50"), QStringLiteral("USD"), 0, rate), Decimal(914));
    EXPECT_EQ(toCup(QStringLiteral("2,50"), QStringLiteral("USD"), 2, rate), Decimal::parse("913.75"));
    EXPECT_EQ(toCup(QStringLiteral("1.500"), QStringLiteral("CUP"), 0, Decimal(1)), Decimal(1500));
    EXPECT_EQ(toCup(QStringLiteral("10.5"), QStringLiteral("CUP"), 0, Decimal(1)), Decimal::parse("10.5"))
        << "a CUP amount is kept as typed";
    // Without a rate or without an amount there is no result, rather than a zero that could pass
    // for a price.
    EXPECT_EQ(toCup(QStringLiteral("2"), QStringLiteral("EUR"), 0, std::nullopt), std::nullopt);
    EXPECT_EQ(toCup(QString(), QStringLiteral("USD"), 0, rate), std::nullopt);

    EXPECT_EQ(equivalentNote(QStringLiteral("2.50"), QStringLiteral("USD"), 0, rate),
              QStringLiteral("≈ 914 CUP a 365,50 por USD"));
    EXPECT_EQ(equivalentNote(QStringLiteral("2.50"), QStringLiteral("USD"), 2, rate),
              QStringLiteral("≈ 913,75 CUP a 365,50 por USD"));
    // With no amount typed, the note falls back to the rate alone. With no rate it names the
    // currency, and for pesos there is no note at all.
    EXPECT_EQ(equivalentNote(QString(), QStringLiteral("USD"), 2, rate),
              QStringLiteral("A 365,50 CUP por USD"));
    EXPECT_EQ(equivalentNote(QStringLiteral("3"), QStringLiteral("EUR"), 0, std::nullopt),
              QStringLiteral("Sin tasa de EUR"));
    EXPECT_EQ(equivalentNote(QStringLiteral("3"), QStringLiteral("CUP"), 0, Decimal(1)), std::nullopt);
}

TEST(ProductFormCurrencies, SwitchingACurrencyConvertsTheText) {
    // The amount is multiplied by the old rate and divided by the new one: 1000 × 1 / 520 is
    // 1.923…, shown as "1,92". The 0 decimals asked for apply to pesos only, so a dollar amount
    // keeps its cents.
    EXPECT_EQ(convertedAmountText(QStringLiteral("1000"), QStringLiteral("CUP"), 0, Decimal(1), Decimal(520)),
              QStringLiteral("1,92"));
    EXPECT_EQ(convertedAmountText(QStringLiteral("2.5"), QStringLiteral("USD"), 0, Decimal::parse("365.5"),
                                  Decimal(1)),
              QStringLiteral("914"));
    EXPECT_EQ(convertedAmountText(QStringLiteral("2.5"), QStringLiteral("USD"), 2, Decimal::parse("365.5"),
                                  Decimal(1)),
              QStringLiteral("913,75"));
    // 0.005 cut at 8 decimals stays 0.005, then rounds up; it is not rounded twice from a longer quotient.
    EXPECT_EQ(convertedAmountText(QStringLiteral("1"), QStringLiteral("CUP"), 2, Decimal(1), Decimal(200)),
              QStringLiteral("0,01"));
    EXPECT_EQ(convertedAmountText(QString(), QStringLiteral("CUP"), 0, Decimal(1), Decimal(520)),
              std::nullopt);
    // A missing target rate gives nullopt, so the caller can tell it from a converted amount.
    EXPECT_EQ(convertedAmountText(QStringLiteral("5"), QStringLiteral("CUP"), 0, Decimal(1), std::nullopt),
              std::nullopt);
}

} // namespace
