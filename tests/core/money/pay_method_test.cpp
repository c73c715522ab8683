/*
 * Checks the catalogue of payment methods and the functions that read it, each test walking a
 * table of inputs and expected answers. The catalogue lookup is strict: a code finds its entry
 * when it matches exactly. methodLabel is lenient and gives a caption even for old or unknown
 * codes, while deriveBase picks a base currency from a list of codes and the current base.
 */
#include "core/money/pay_method.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(PayMethod, CatalogueInOrder) {
    const struct {
        const char* code;
        const char* label;
        const char* currency;
        char32_t icon;
        quint32 color;
    } rows[] = {
        {"cup_cash", "CUP en efectivo", "CUP", 0xE05F, 0xFF34C759},
        {"cup_transfer", "CUP por transferencia", "CUP", 0xE00C, 0xFF0A6CFF},
        {"usd_cash", "USD en efectivo", "USD", 0xE02F, 0xFF248A3D},
        {"usd_zelle", "USD por Zelle", "USD", 0xE051, 0xFF6D1ED4},
        {"eur", "Euros", "EUR", 0xE030, 0xFFFF9500},
    };
    const auto& methods = payMethods();
    // Stops at a wrong count, because the loop below indexes both lists up to 4.
    ASSERT_EQ(methods.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.code);
        EXPECT_EQ(methods[i].code(), QLatin1String(row.code));
        EXPECT_EQ(methods[i].label(), QLatin1String(row.label));
        EXPECT_EQ(methods[i].currency(), QLatin1String(row.currency));
        EXPECT_EQ(methods[i].icon(), row.icon);
        EXPECT_EQ(methods[i].color(), row.color);
        // Looking the code up must lead back to the same entry.
        EXPECT_EQ(payMethodOf(QString::fromLatin1(row.code)), methods[i]);
    }
}

TEST(PayMethod, LookupIsExact) {
    // A null string and an absent code are separate cases, and both find nothing. "efectivo" is
    // refused here although methodLabel accepts it.
    const std::optional<QString> rows[] = {
        QStringLiteral("USD_CASH"),
        QStringLiteral(" usd_cash"),
        QStringLiteral("efectivo"),
        QString(),
        std::nullopt,
    };
    for (const auto& code : rows) {
        SCOPED_TRACE(code.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_FALSE(payMethodOf(code).has_value());
    }
}

TEST(PayMethod, MethodLabel) {
    const struct {
        std::optional<QString> code;
        const char* label;
    } rows[] = {
        {QStringLiteral("cup_cash"), "CUP en efectivo"},
        {QStringLiteral("usd_zelle"), "USD por Zelle"},
        {QStringLiteral("eur"), "Euros"},
        // Legacy codes of older sales, read loosely.
        {QStringLiteral("efectivo"), "CUP en efectivo"},
        {QStringLiteral("  Efectivo "), "CUP en efectivo"},
        {QStringLiteral("TRANSFERENCIA"), "CUP por transferencia"},
        // Catalogue codes are case-sensitive.
        {QStringLiteral("EUR"), "Otro"},
        {QStringLiteral("zelle"), "Otro"},
        {QString(), "Otro"},
        {std::nullopt, "Otro"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(methodLabel(row.code), QString::fromUtf8(row.label));
    }
}

// A CUP method wins whatever the current base is. Without one, the current base stays if a listed
// method uses it: usd_zelle and eur keep EUR, but give USD when the current base is CUP. The
// unknown code "gold" adds nothing, and an empty list gives EUR.
TEST(PayMethod, DeriveBaseKeepsPesosFirst) {
    const struct {
        QStringList codes;
        const char* current;
        const char* expected;
    } rows[] = {
        {{"usd_cash", "cup_transfer"}, "EUR", "CUP"},
        {{"cup_cash"}, "USD", "CUP"},
        {{"usd_zelle", "eur"}, "EUR", "EUR"},
        {{"usd_zelle", "eur"}, "CUP", "USD"},
        {{"usd_cash"}, "EUR", "USD"},
        {{"eur"}, "CUP", "EUR"},
        {{"eur", "gold"}, "USD", "EUR"},
        {{}, "CUP", "EUR"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(deriveBase(row.codes, QString::fromLatin1(row.current)), QString::fromLatin1(row.expected))
            << row.codes.join(',').toStdString() << " / " << row.current;
}
