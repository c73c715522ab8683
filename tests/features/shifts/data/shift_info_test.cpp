/*
 * Checks how an open shift is written to text and read back, and which cash and payment codes a
 * shift deals with. The text form is what the device keeps, so the tests fix its exact layout and
 * the inputs that must read as no shift. The code lists are derived from the shop's payment
 * configuration and, for a whole shift, from its summary.
 */
#include "features/payments/data/payment_config.h"
#include "features/shifts/data/cash_codes.h"
#include "features/shifts/data/shift_info.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(ShiftInfo, ItsCopyKeepsTheKeyOrderAndTheShortestAmounts) {
    const ShiftInfo shift{
        QStringLiteral("s-1"),
        QDateTime(QDate(2026, 12, 15), QTime(8, 5), Qt::LocalTime),
        Decimal(1500),
        {{QStringLiteral("usd_cash"), Decimal::parse("12.50")}, {QStringLiteral("eur"), Decimal(0)}}};
    // The amount 12.50 is written as "12.5", and usd_cash stays ahead of eur as it was given,
    // where sorted keys would swap them. The start has milliseconds and no offset.
    EXPECT_EQ(
        sstr(shift.toText()),
        R"({"id":"s-1","started":"2026-12-15T08:05:00.000","opening":"1500","extra":{"usd_cash":"12.5","eur":"0"}})");
    EXPECT_EQ(ShiftInfo::fromJson(shift.toText()), shift);
}

TEST(ShiftInfo, AnythingThatDoesNotReadIsNoShift) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        bool reads;
    };
    // A missing opening or extra is accepted, but one that is present and malformed rejects the
    // whole shift instead of falling back to zero.
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"emptied", QString(), false},
        {"not JSON", QStringLiteral("{no"), false},
        {"an id that is not text", QStringLiteral(R"({"id":7,"started":"2026-12-15T08:00:00"})"), false},
        {"no start", QStringLiteral(R"({"id":"s","opening":"1"})"), false},
        {"a start that is no time", QStringLiteral(R"({"id":"s","started":"ayer"})"), false},
        {"an opening that is no amount",
         QStringLiteral(R"({"id":"s","started":"2026-12-15T08:00:00","opening":"x"})"), false},
        {"extra floats that are a list",
         QStringLiteral(R"({"id":"s","started":"2026-12-15T08:00:00","extra":[]})"), false},
        {"no opening and no extra", QStringLiteral(R"({"id":"s","started":"2026-12-15T08:00:00"})"), true},
    };
    for (const Case& each : cases)
        EXPECT_EQ(ShiftInfo::fromJson(each.text).has_value(), each.reads) << each.name;
    const std::optional<ShiftInfo> bare =
        ShiftInfo::fromJson(QStringLiteral(R"({"id":"s","started":"2026-12-15T08:00:00"})"));
    EXPECT_EQ(bare->opening, Decimal(0));
    EXPECT_TRUE(bare->extra.empty());
    // A start without an offset is read as local time, which matches how it is written.
    EXPECT_EQ(bare->startedAt, QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::LocalTime));
}

TEST(ShiftInfo, ExtraFloatsReadFromAnObjectOfAmounts) {
    EXPECT_TRUE(ShiftInfo::parseExtra(nullptr).empty());
    // Amounts may come as numbers or as text, a null amount counts as zero, and the order of the
    // keys is kept.
    EXPECT_EQ(ShiftInfo::parseExtra(Json::parse(R"({"usd_cash":20,"eur":"7.5","cup_cash":null})")),
              (CodeAmounts{{QStringLiteral("usd_cash"), Decimal(20)},
                           {QStringLiteral("eur"), Decimal::parse("7.5")},
                           {QStringLiteral("cup_cash"), Decimal(0)}}));
    // The parser throws on a wrong shape, while fromJson turns the same problem into an empty
    // result.
    EXPECT_THROW(ShiftInfo::parseExtra(Json::array()), FormatException);
    EXPECT_THROW(ShiftInfo::parseExtra(Json::parse(R"({"usd_cash":"veinte"})")), FormatException);
}

TEST(CashCodes, TheBaseCashCodeIsAlwaysOfferedAndTransfersNever) {
    struct Case {
        const char* base;
        QStringList methods;
        QStringList offered;
    };
    // The base currency adds its cash code even when the methods lack it: EUR with just
    // cup_transfer offers eur. The last case shows that the result has an order of its own, since
    // eur comes before usd_cash in the methods and after it in the answer.
    const Case cases[] = {
        {"CUP", {"cup_cash", "cup_transfer"}, {"cup_cash"}},
        {"USD", {"cup_cash", "usd_cash", "usd_zelle"}, {"cup_cash", "usd_cash"}},
        {"EUR", {"cup_transfer"}, {"eur"}},
        {"CUP", {"eur", "usd_cash"}, {"cup_cash", "usd_cash", "eur"}},
    };
    for (const Case& each : cases) {
        PaymentConfig config;
        config.baseCurrency = QLatin1String(each.base);
        config.methods = each.methods;
        EXPECT_EQ(offeredCashCodes(config), each.offered) << each.base;
    }
    // An unknown base currency falls back to cup_cash.
    EXPECT_EQ(baseCashCode(QStringLiteral("XYZ")), QStringLiteral("cup_cash"));
}

TEST(CashCodes, AShiftInvolvesTheShopsMethodsItsBaseCashAndWhatTheSummaryShows) {
    PaymentConfig config;
    EXPECT_EQ(shiftCodes(config, std::nullopt), (QStringList{"cup_cash", "cup_transfer"}));
    const Json summary = Json::parse(R"({"by_method":[{"method":"usd_zelle"},{"method":"bitcoin"}],
        "opening_extra":{"eur":5},"cash_in":{},"cash_out":{"usd_cash":1}})");
    // The first two codes come from the default configuration, usd_cash from cash_out, usd_zelle
    // from by_method and eur from opening_extra. The unknown code bitcoin is left out.
    EXPECT_EQ(shiftCodes(config, summary),
              (QStringList{"cup_cash", "cup_transfer", "usd_cash", "usd_zelle", "eur"}));
    config.baseCurrency = QStringLiteral("USD");
    config.methods = {QStringLiteral("usd_zelle")};
    // The methods hold usd_zelle alone, and usd_cash joins them as the cash of the base currency.
    EXPECT_EQ(shiftCodes(config, Json::object()), (QStringList{"usd_cash", "usd_zelle"}));
}

} // namespace
