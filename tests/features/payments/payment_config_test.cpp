/*
 * Feeds JSON answers built in memory to PaymentConfig and checks how it reads them, refuses
 * malformed ones, converts amounts, spots missing rates and picks the methods offered at the
 * checkout. The helpers build a valid answer, a single rate row or a parsed configuration, and the
 * tests then vary or spoil one part, so that a failure points at that part. The order of the rate
 * rows matters throughout: lookups take the first row of a currency, while rate ids keep the last.
 */
#include "features/payments/data/payment_config.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// A valid answer whose two rate modes are the opposite of the defaults (dollar manual, euro auto),
// so a reader that skipped either field would be caught.
Json answer(Json rates = Json::array()) {
    return Json{{"settings",
                 {{"base_currency", "CUP"},
                  {"payment_methods", Json::array({"cup_cash", "usd_zelle", "eur"})},
                  {"usd_rate_mode", "manual"},
                  {"eur_rate_mode", "auto"},
                  {"share_products", true},
                  {"sellers_can_receive", true},
                  {"sellers_can_withdraw", false}}},
                {"rates", std::move(rates)}};
}

Json rate(const char* currency, Json value, Json rateId = nullptr) {
    return Json{{"currency", currency},
                {"quote", "CUP"},
                {"value", std::move(value)},
                {"rate_id", std::move(rateId)}};
}

// Keeps the rows in the order given, which the tests with two rows for one currency depend on.
PaymentConfig withRates(std::initializer_list<Json> rates) {
    Json list = Json::array();
    for (const Json& rate : rates)
        list.push_back(rate);
    return PaymentConfig::fromJson(answer(std::move(list)));
}

TEST(PaymentConfig, ReadsTheServersSetUp) {
    // The two rates differ on purpose: one has its value as text and every optional field, the
    // other has a plain number and leaves the rest out. Both forms of value must parse.
    const PaymentConfig config = PaymentConfig::fromJson(
        answer(Json::array({Json{{"currency", "USD"},
                                 {"quote", "CUP"},
                                 {"value", "415.5"},
                                 {"rate_id", "usd-1"},
                                 {"mode", "manual"},
                                 {"source", nullptr},
                                 {"fetched_at", "2026-12-15T11:00:00.000Z"}},
                            Json{{"currency", "EUR"}, {"quote", "CUP"}, {"value", 450}}})));
    EXPECT_EQ(config.baseCurrency, QStringLiteral("CUP"));
    EXPECT_EQ(config.methods, (QStringList{"cup_cash", "usd_zelle", "eur"}));
    EXPECT_EQ(config.usdRateMode, QStringLiteral("manual"));
    EXPECT_EQ(config.eurRateMode, QStringLiteral("auto"));
    EXPECT_TRUE(config.shareProducts);
    EXPECT_TRUE(config.sellersCanReceive);
    EXPECT_FALSE(config.sellersCanWithdraw);
    ASSERT_EQ(config.rates.size(), 2);
    EXPECT_EQ(config.rates[0].value, std::optional<Decimal>(d("415.5")));
    EXPECT_EQ(config.rates[0].rateId, QStringLiteral("usd-1"));
    EXPECT_EQ(config.rates[0].mode, QStringLiteral("manual"));
    // The server's UTC time is kept as local time, so the expected value is converted in the same
    // way.
    EXPECT_EQ(config.rates[0].fetchedAt, QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC).toLocalTime());
    EXPECT_EQ(config.rates[1].value, std::optional<Decimal>(d("450")));
    EXPECT_FALSE(config.rates[1].rateId.has_value());
}

TEST(PaymentConfig, MissingEuroModeIsManualAndSwitchesNeedJsonTrue) {
    Json json = answer();
    json["settings"].erase("eur_rate_mode");
    // Neither the text "true" nor the number 1 switches a permission on; anything but the JSON
    // value true reads as false here instead of being refused.
    json["settings"]["share_products"] = "true";
    json["settings"]["sellers_can_receive"] = 1;
    const PaymentConfig config = PaymentConfig::fromJson(json);
    EXPECT_EQ(config.eurRateMode, QStringLiteral("manual"));
    EXPECT_FALSE(config.shareProducts);
    EXPECT_FALSE(config.sellersCanReceive);
    // A null mode counts the same as a missing one.
    json["settings"]["eur_rate_mode"] = nullptr;
    EXPECT_EQ(PaymentConfig::fromJson(json).eurRateMode, QStringLiteral("manual"));

    // A configuration built without any answer accepts pesos alone, with the dollar rate automatic
    // and the euro rate manual.
    const PaymentConfig defaults;
    EXPECT_EQ(defaults.baseCurrency, QStringLiteral("CUP"));
    EXPECT_EQ(defaults.methods, (QStringList{"cup_cash", "cup_transfer"}));
    EXPECT_EQ(defaults.usdRateMode, QStringLiteral("auto"));
    EXPECT_EQ(defaults.eurRateMode, QStringLiteral("manual"));
    EXPECT_TRUE(defaults.rates.isEmpty());
}

// One bad field makes fromJson throw, so a caller never gets a configuration that is half read.
// Each case spoils a fresh copy of a valid answer.
TEST(PaymentConfig, AnAnswerOfTheWrongShapeIsRefusedWhole) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"settings not an object", [](Json& j) { j["settings"] = Json::array(); }},
        {"no base currency", [](Json& j) { j["settings"].erase("base_currency"); }},
        {"dollar mode not text", [](Json& j) { j["settings"]["usd_rate_mode"] = 1; }},
        {"methods not a list", [](Json& j) { j["settings"]["payment_methods"] = "cup_cash"; }},
        {"no rates", [](Json& j) { j.erase("rates"); }},
        {"rate without currency",
         [](Json& j) {
             j["rates"] = Json::array({Json{{"quote", "CUP"}}});
         }},
        {"quote not text",
         [](Json& j) {
             j["rates"] = Json::array({Json{{"currency", "USD"}, {"quote", 1}}});
         }},
        {"value not a number",
         [](Json& j) {
             // Text is an accepted form for a value, as "415.5" shows above; this one fails
             // because it does not parse as a number.
             j["rates"] = Json::array({Json{{"currency", "USD"}, {"quote", "CUP"}, {"value", "mucho"}}});
         }},
        {"fetched_at not a time",
         [](Json& j) {
             j["rates"] = Json::array({Json{{"currency", "USD"}, {"quote", "CUP"}, {"fetched_at", "ayer"}}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting answer has a usable dollar rate, so the exception can come only from what
        // spoil changes.
        Json json = answer(Json::array({rate("USD", 410)}));
        c.spoil(json);
        EXPECT_THROW(PaymentConfig::fromJson(json), FormatException);
    }
}

// The amount is divided by the rate, cut to eight places and then rounded to cents, halves away
// from zero. The cut shows with 0.01499999999 at a rate of 3: the quotient 0.004999999996... is
// cut to 0.00499999 and gives 0, while rounding it to eight places would give 0.00500000 and then
// 0.01.
TEST(PaymentConfig, AmountsInAForeignCurrencyAreCutToEightPlacesThenRoundedToCents) {
    const PaymentConfig config = withRates({rate("USD", 410), rate("EUR", "3")});
    struct Case {
        const char* code;
        const char* amount;
        // Empty when the method is paid in the base currency, since there is nothing to convert.
        std::optional<const char*> converted;
    };
    const Case cases[] = {
        {"usd_cash", "1000", "2.44"},  // 2.4390243902...
        {"usd_zelle", "1025", "2.5"},  // exact
        {"usd_cash", "1.025", "0"},    // 0.0025
        {"usd_cash", "2.05", "0.01"},  // 0.005 exactly: half away from zero
        {"eur", "1", "0.33"},          // 0.33333333|3...
        {"eur", "2", "0.67"},          // 0.66666666|6...
        {"eur", "0.01499999999", "0"}, // 0.00499999|9...
        {"cup_cash", "1000", std::nullopt},
        {"cup_transfer", "1000", std::nullopt},
        {"bitcoin", "1000", std::nullopt}, // unknown codes are the base currency
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.amount);
        const std::optional<Decimal> expected =
            c.converted ? std::optional<Decimal>(d(*c.converted)) : std::nullopt;
        EXPECT_EQ(config.amountIn(QLatin1String(c.code), d(c.amount)), expected);
    }
}

// A rate is missing when the method's currency is foreign and its first row is absent, has no
// value or is zero. A second row does not help: with a null dollar row followed by 400, the dollar
// rate is still missing.
TEST(PaymentConfig, ARateIsMissingWhenItsCurrencyHasNoUsableValue) {
    struct Case {
        const char* name;
        PaymentConfig config;
        const char* code;
        bool missing;
    };
    const Case cases[] = {
        {"no euro rate", withRates({rate("USD", 410)}), "eur", true},
        {"euro rate without value", withRates({rate("USD", 410), rate("EUR", nullptr)}), "eur", true},
        {"euro rate of zero", withRates({rate("EUR", 0)}), "eur", true},
        {"dollar rate", withRates({rate("USD", 410)}), "usd_zelle", false},
        {"base currency", withRates({}), "cup_transfer", false},
        {"unknown code", withRates({}), "bitcoin", false},
        {"first of a currency counts", withRates({rate("USD", nullptr), rate("USD", 400)}), "usd_cash", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.config.missingRate(QLatin1String(c.code)), c.missing);
        // The check runs one way only: a missing rate gives no amount, but having no amount does
        // not mean a missing rate, as methods in the base currency give none either.
        if (c.missing)
            EXPECT_FALSE(c.config.amountIn(QLatin1String(c.code), d("100")).has_value());
    }
}

// A currency whose row has no id gets no entry at all. With u-1 and then u-2 for the dollar, u-2
// is kept, although the value would come from the first of the two rows.
TEST(PaymentConfig, RateIdsKeepTheLastIdOfEachCurrency) {
    EXPECT_EQ(withRates({rate("USD", 410, "u-1"), rate("EUR", 450)}).rateIds(),
              (std::map<QString, QString>{{"USD", "u-1"}}));
    EXPECT_EQ(
        withRates({rate("USD", 410, "u-1"), rate("EUR", 450, "e-1"), rate("USD", 415, "u-2")}).rateIds(),
        (std::map<QString, QString>{{"EUR", "e-1"}, {"USD", "u-2"}}));
    EXPECT_TRUE(withRates({}).rateIds().empty());
}

// The accepted methods keep their order, and "eur" is added at the end unless it is already there
// or the base is the euro. A peso shop that accepts nothing is therefore still offered euros,
// while a euro shop with only "usd_cash" gets no addition.
TEST(PaymentConfig, TheCheckoutOffersTheAcceptedMethodsAndEurosUnlessTheBaseIsTheEuro) {
    struct Case {
        const char* base;
        QStringList methods;
        QStringList offered;
    };
    const Case cases[] = {
        {"CUP", {"cup_cash", "cup_transfer"}, {"cup_cash", "cup_transfer", "eur"}},
        {"CUP", {"eur", "cup_cash"}, {"eur", "cup_cash"}},
        {"USD", {"usd_zelle", "usd_cash"}, {"usd_zelle", "usd_cash", "eur"}},
        {"EUR", {"usd_cash", "eur"}, {"usd_cash", "eur"}},
        {"EUR", {"usd_cash"}, {"usd_cash"}},
        {"CUP", {}, {"eur"}},
    };
    for (const Case& c : cases) {
        PaymentConfig config;
        config.baseCurrency = QLatin1String(c.base);
        config.methods = c.methods;
        EXPECT_EQ(config.checkoutMethods(), c.offered) << c.base << " " << c.methods.join(',').toStdString();
    }
}

} // namespace
