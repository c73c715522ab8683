/*
 * Checks that a draft survives storage as JSON text, that damaged text yields an empty draft under
 * a new id, and how typed quantities turn into stored text, a removal or a refusal. These are
 * plain value conversions: no flow, server or database takes part.
 */
#include "features/inventory/data/stock_count_draft.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(StockCountDraftTest, ADamagedOrEmptyStoredDraftStartsANewOne) {
    for (const char* stored : {"", "not json", "[]", "{\"id\":\"a\"}", "{\"counts\":[]}",
                               "{\"counts\":{\"p\":12}}", "{\"id\":5,\"counts\":{}}"}) {
        const StockCountDraft draft = StockCountDraft::fromStored(QString::fromUtf8(stored));
        EXPECT_TRUE(draft.counts.empty()) << stored;
        EXPECT_TRUE(draft.note.isEmpty()) << stored;
        // 36 is the length of a UUID with hyphens and no braces. The fourth text has the id "a"
        // but no counts, so that id is dropped with the rest.
        EXPECT_EQ(draft.id.size(), 36) << stored;
    }
    // Two reads of nothing must give two ids, so the new id cannot be a fixed fallback.
    EXPECT_NE(StockCountDraft::fromStored({}).id, StockCountDraft::fromStored({}).id);
}

TEST(StockCountDraftTest, TheStoredFormRoundTripsAndAnEmptyCountStoresNothing) {
    StockCountDraft draft = StockCountDraft::fresh();
    EXPECT_EQ(draft.toStored(), QString());
    draft.note = QStringLiteral("Cierre de mes");
    // A count of "0" is a real count and has to be stored; a removed product is absent from the
    // map instead.
    draft.counts = {{QStringLiteral("p1"), QStringLiteral("12")},
                    {QStringLiteral("p2"), QStringLiteral("0")}};
    const Json stored = Json::parse(sstr(draft.toStored()));
    EXPECT_EQ(stored, (Json{{"id", sstr(draft.id)},
                            {"note", "Cierre de mes"},
                            {"counts", Json{{"p1", "12"}, {"p2", "0"}}}}));
    EXPECT_EQ(StockCountDraft::fromStored(draft.toStored()), draft);

    // Without an id or a note the draft keeps its counts under a new id.
    const StockCountDraft bare = StockCountDraft::fromStored(QStringLiteral("{\"counts\":{\"p1\":\"2.5\"}}"));
    EXPECT_EQ(bare.counts.at(QStringLiteral("p1")), QStringLiteral("2.5"));
    EXPECT_EQ(bare.id.size(), 36);
    EXPECT_TRUE(bare.note.isEmpty());
}

TEST(StockCountDraftTest, TypedCountsAreReadByTheirRules) {
    namespace t = stock_count_text;
    struct Case {
        const char* typed;
        bool fraction;
        // The stored text, "-" for a removal, or the refusal.
        QString expected;
    };
    // Comma and dot both mark decimals, so "1.234" is not a thousand. Trailing zeros go before the
    // decimals are judged: "2,5000" passes as 2.5 and "12,0" as a whole 12, while "1,2345" is
    // refused.
    const Case cases[] = {
        {"12", false, "12"},
        {"12,0", false, "12"},
        {" 1 2 ", false, "12"},
        {"0", false, "0"},
        {"2,5", true, "2.5"},
        {"1.234", true, "1.234"},
        {"2,5000", true, "2.5"},
        {"-", true, "-"},
        {" - ", false, "-"},
        {"2,5", false, t::kWholeUnits},
        {"1.234", false, t::kWholeUnits},
        {"1,2345", true, t::kTooManyDecimals},
        {"-1", true, t::kNotANumber},
        {"abc", true, t::kNotANumber},
        {"", false, t::kNotANumber},
        {"1000000000", false, "Cantidad contada: es demasiado grande (el máximo es 999.999.999)."},
        {"1e30", true, "Cantidad contada: es demasiado grande (el máximo es 999.999.999)."},
    };
    for (const Case& c : cases) {
        const CountInput input = readCountInput(QString::fromUtf8(c.typed), c.fraction);
        QString got;
        if (const QString* text = std::get_if<QString>(&input))
            got = *text;
        else if (std::holds_alternative<CountRemoved>(input))
            got = QStringLiteral("-");
        else
            got = std::get<CountRefused>(input).message;
        EXPECT_EQ(got, c.expected) << c.typed;
    }
}

} // namespace
