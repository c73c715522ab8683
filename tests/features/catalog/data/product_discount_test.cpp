/*
 * Covers a product discount from entry to display: computing the reduced price, checking what the
 * user typed, reading the discount from a database row and wording the server's refusals. Amounts
 * are exact decimals and results are rounded to two places. A missing value stands for "no
 * discount" in prices and rows, but for "no error" in the entry check.
 */
#include "features/catalog/data/product_discount.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

TEST(ProductDiscount, DiscountedPricesAndTheirLimits) {
    // An empty price means that the kind and value give no valid discount for that normal price.
    struct Case {
        const char* normal;
        DiscountKind kind;
        const char* value;
        std::optional<const char*> price;
    };
    // A percentage must lie strictly between 0 and 100: 99.99 off 1000 leaves 0.1, and 0.01 off
    // leaves 999.9. A fixed price may be 0 but must stay below the normal one, so 1000 on 1000
    // gives nothing. Fixed prices are rounded as well: 799.999 becomes 800.
    const Case cases[] = {
        {"1000", DiscountKind::Percent, "20", "800"},
        {"1000", DiscountKind::Percent, "0", std::nullopt},
        {"1000", DiscountKind::Percent, "100", std::nullopt},
        {"1000", DiscountKind::Percent, "99.99", "0.1"},
        {"1000", DiscountKind::Percent, "0.01", "999.9"},
        {"99.99", DiscountKind::Percent, "33.333", "66.66"}, // 33.329667 off: 66.660333
        {"10.05", DiscountKind::Percent, "50", "5.03"},      // half away from zero
        {"1000", DiscountKind::Price, "1000", std::nullopt},
        {"1000", DiscountKind::Price, "-1", std::nullopt},
        {"1000", DiscountKind::Price, "0", "0"},
        {"1000", DiscountKind::Price, "799.999", "800"},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> got = discountedPrice(d(c.normal), c.kind, d(c.value));
        if (c.price)
            EXPECT_EQ(got, d(*c.price)) << c.normal << " " << c.value;
        else
            EXPECT_EQ(got, std::nullopt) << c.normal << " " << c.value;
    }
}

TEST(ProductDiscount, TheEntryIsCheckedBeforeItIsSent) {
    // A fixed noon keeps the date checks independent of the day the test runs.
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::LocalTime);
    const QDate yesterday(2026, 12, 14), today(2026, 12, 15);
    const Decimal normal = d("1000");
    EXPECT_EQ(discountError(normal, DiscountKind::Percent, "", std::nullopt, now), "Escribe el porcentaje.");
    // Text that is not a number gets the same message as an empty field.
    EXPECT_EQ(discountError(normal, DiscountKind::Price, "abc", std::nullopt, now),
              "Escribe el precio promocional.");
    EXPECT_EQ(discountError(normal, DiscountKind::Percent, "100", std::nullopt, now),
              "El porcentaje debe estar entre 0,01 y 99,99.");
    // The dot groups thousands, so this is 1000, equal to the normal price and therefore refused.
    // Read as a decimal point it would be 1 and pass.
    EXPECT_EQ(discountError(normal, DiscountKind::Price, "1.000", std::nullopt, now),
              "El precio promocional debe ser menor que el precio normal.");
    EXPECT_EQ(discountError(normal, DiscountKind::Percent, "99,99", yesterday, now),
              "La fecha de fin ya pasó. Elige otra.");
    // The end date is included: a discount ending today is still accepted at noon, while
    // yesterday's was refused.
    EXPECT_EQ(discountError(normal, DiscountKind::Percent, "99,99", today, now), std::nullopt);
    EXPECT_EQ(discountError(normal, DiscountKind::Price, "0", std::nullopt, now), std::nullopt);
}

TEST(ProductDiscount, ARowGivesItsDiscount) {
    EXPECT_EQ(ProductDiscount::fromRow(Json{{"discount_kind", "price"},
                                            {"discount_value", "1200.5"},
                                            {"discount_ends_on", "2027-02-05"}}),
              (ProductDiscount{DiscountKind::Price, d("1200.5"), QDate(2027, 2, 5)}));
    // A known kind is enough for a discount. The null value becomes 0, and an end date that is not
    // text is treated as no end date.
    EXPECT_EQ(ProductDiscount::fromRow(
                  Json{{"discount_kind", "percent"}, {"discount_value", nullptr}, {"discount_ends_on", 5}}),
              (ProductDiscount{DiscountKind::Percent, d("0"), std::nullopt}));
    // Without a kind there is no discount, even though a value of 20 is present; an unknown kind,
    // below, is handled the same way.
    EXPECT_EQ(ProductDiscount::fromRow(Json{{"discount_kind", nullptr}, {"discount_value", 20}}),
              std::nullopt);
    EXPECT_EQ(ProductDiscount::fromRow(Json{{"discount_kind", "bogo"}}), std::nullopt);
}

TEST(ProductDiscount, TheServersRefusalsInWords) {
    // Builds the error as the server sends it: the refusal code travels as the message, while
    // P0001 is PostgreSQL's general code for a raised exception and does not tell refusals apart.
    const auto refused = [](const char* code) {
        return std::make_exception_ptr(
            PostgrestException(QString::fromLatin1(code), QStringLiteral("P0001")));
    };
    EXPECT_EQ(discountServerError(refused("INVALID_DISCOUNT")), "Ese descuento no sirve. Revisa el valor.");
    EXPECT_EQ(discountServerError(refused("INVALID_DATE")), "La fecha de fin no sirve. Elige otra.");
    EXPECT_EQ(discountServerError(refused("PRODUCT_NOT_FOUND")), "Ese producto ya no existe.");
    // A code without its own sentence falls back to the app's general error text.
    EXPECT_EQ(discountServerError(refused("SOMETHING_ELSE")), friendlyError(refused("SOMETHING_ELSE")));
}

} // namespace
} // namespace verallo
