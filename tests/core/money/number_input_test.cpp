/*
 * Checks how a field's rule judges a number and which Spanish message the user gets when it is
 * refused. Typed text goes through readNumber, which gives either the value or a message; a
 * computed value goes straight to refusalOf, which gives a message or an empty string. Both start
 * the message with the label stored in the rule.
 */
#include "core/money/number_input.h"

#include <gtest/gtest.h>

#include <variant>

using namespace verallo;

namespace {

// The refusal of `text` under `rule`, or "=<value>" for a number it accepts.
std::string outcome(const QString& text, const NumberRule& rule) {
    // The variant holds either the number or the refusal. The "=" put before a number keeps the
    // two apart in the single text that the table compares.
    const std::variant<Decimal, QString> read = readNumber(text, rule);
    if (const Decimal* value = std::get_if<Decimal>(&read))
        return "=" + value->toStdString();
    return std::get<QString>(read).toStdString();
}

TEST(NumberInput, OneRuleForAmountsAndQuantities) {
    const NumberRule cost = NumberRule::money(QStringLiteral("Costo"));
    // The flag limits the quantity to whole units; without it, up to 3 decimals pass.
    const NumberRule whole = NumberRule::quantity(QStringLiteral("Cantidad de Cerveza"), true);
    const NumberRule weight = NumberRule::quantity(QStringLiteral("Cantidad de Arroz"), false);
    // Plain digits are refused for their size, however many there are, whereas an exponent such as
    // 1e30 is refused for the way it is written.
    const QString tenThousandDigits(10000, QLatin1Char('9'));
    // Limits are inclusive, and surplus decimals are refused, not rounded away. The rules from
    // signedValue() and positive() are separate values: cost is const and still refuses -100 in
    // its own row. In a quantity the point is a decimal one, so "1.500" means 1.5 and not 1500.
    const struct {
        const char* name;
        QString text;
        NumberRule rule;
        std::string expected;
    } rows[] = {
        {"an amount with grouping", QStringLiteral("1.234,56"), cost, "=1234.56"},
        {"an amount of cents", QStringLiteral("0,5"), cost, "=0.5"},
        {"sub-cent money", QStringLiteral("1,005"), cost,
         "Costo: usa como máximo 2 decimales (los centavos)."},
        {"1e30", QStringLiteral("1e30"), cost, "Costo: escribe solo números (ej. 150)."},
        {"1e10000", QStringLiteral("1e10000"), cost, "Costo: escribe solo números (ej. 150)."},
        {"ten thousand digits", tenThousandDigits, cost,
         "Costo: es demasiado grande (el máximo es 999.999.999.999,99)."},
        {"just past the largest amount", QStringLiteral("1000000000000"), cost,
         "Costo: es demasiado grande (el máximo es 999.999.999.999,99)."},
        {"the largest amount", QStringLiteral("999999999999,99"), cost, "=999999999999.99"},
        {"a sign where the field has none", QStringLiteral("-100"), cost, "Costo: no puede ser negativo."},
        {"a sign where it has one", QStringLiteral("-100"), cost.signedValue(), "=-100"},
        {"zero where it must be more", QStringLiteral("0"), cost.positive(),
         "Costo: debe ser mayor que cero."},
        {"words", QStringLiteral("cien"), cost, "Costo: escribe solo números (ej. 150)."},
        {"nothing", QStringLiteral("  "), cost, "Costo: escribe solo números (ej. 150)."},
        {"1,5 of a whole-unit product", QStringLiteral("1,5"), whole,
         "Cantidad de Cerveza: este producto se vende por unidades enteras: quita los decimales."},
        {"1,5 of a product sold by weight", QStringLiteral("1,5"), weight, "=1.5"},
        {"a quantity with a point", QStringLiteral("1.500"), weight, "=1.5"},
        {"four decimals of weight", QStringLiteral("0,1234"), weight,
         "Cantidad de Arroz: usa como máximo 3 decimales."},
        {"a billion units", QStringLiteral("1000000000"), whole,
         "Cantidad de Cerveza: es demasiado grande (el máximo es 999.999.999)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome(row.text, row.rule), row.expected);
    }
}

// A figure that did not come from typing is held to the same rule.
TEST(NumberInput, AComputedFigureIsJudgedTheSameWay) {
    const NumberRule paid = NumberRule::money(QStringLiteral("Lo pagado"));
    // An empty string means that the figure is accepted.
    EXPECT_EQ(refusalOf(Decimal::parse("12.5"), paid), QString());
    EXPECT_EQ(refusalOf(Decimal::parse("-0.01"), paid), QStringLiteral("Lo pagado: no puede ser negativo."));
    // With no typed text to object to, 10 to the power of 30 gets the size message, not the one
    // that "1e30" gets as input.
    EXPECT_EQ(refusalOf(Decimal::pow10(30), paid),
              QStringLiteral("Lo pagado: es demasiado grande (el máximo es 999.999.999.999,99)."));
}

} // namespace
