/*
 * Checks that decimals travel through JSON as plain text without losing value, and that model
 * conversion also accepts numbers and null but refuses a boolean.
 */
#include "core/errors.h"
#include "core/json/json_decimal.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(JsonDecimal, WritesPlainTextAndReadsItBack) {
    const struct {
        const char* value;
        const char* text;
    } rows[] = {
        {"12.50", "12.5"}, {"-3", "-3"}, {"1e3", "1000"}, {"0.001", "0.001"}, {"-0.0", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const Json json = decimalToJson(Decimal::parse(row.value));
        ASSERT_TRUE(json.is_string());
        EXPECT_EQ(json.get<std::string>(), row.text);
        EXPECT_EQ(decimalFromJson(json), Decimal::parse(row.value));
    }
}

TEST(JsonDecimal, ModelsConvertThroughNlohmann) {
    Json row;
    row["price"] = Decimal::parse("19.99");
    row["qty"] = 2;
    row["missing"] = nullptr;
    // Keys come out in insertion order, not sorted; sorting would put "missing" first.
    EXPECT_EQ(row.dump(), R"({"price":"19.99","qty":2,"missing":null})");
    // One factor is stored as text and the other as a number; both convert to Decimal.
    EXPECT_EQ(row.at("price").get<Decimal>() * row.at("qty").get<Decimal>(), Decimal::parse("39.98"));
    EXPECT_EQ(row.at("missing").get<Decimal>(), Decimal(0));
    EXPECT_THROW(Json(true).get<Decimal>(), FormatException);
}
