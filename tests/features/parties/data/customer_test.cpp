/*
 * Checks how a customer is read from JSON and what is worked out from it: whether it is over its
 * limit, the days owed, the search match and the texts and colours of its row. It needs no backend
 * or container, because records are built in memory and handed straight to the functions. Whatever
 * depends on time is given the same fixed moment, and sale dates are counted back from it.
 */
#include "features/parties/data/customer.h"
#include "features/parties/data/customer_row_texts.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Passed in wherever an age is worked out, so the expected day counts do not depend on the
// machine's clock.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);

// Amounts are taken as raw JSON so that a case can send a number, a string or null. The extra
// fields are written last and replace the defaults, which is how a test gives another name.
Customer record(Json owed, Json limit, Json fields = Json::object()) {
    Json map{{"id", "c-1"},
             {"name", "Marta Pérez"},
             {"owed_cup", std::move(owed)},
             {"credit_limit_cup", std::move(limit)}};
    for (auto& [key, value] : fields.items())
        map[key] = value;
    return Customer::fromJson(map);
}

// Takes fractions of a day, so that cases can sit just beside a boundary: 0.99 days is about
// 85,536,000 ms before kNow. The milliseconds are kept in the text.
std::string daysAgo(double days) {
    return sstr(kNow.addMSecs(qint64(-days * 86'400'000)).toString(Qt::ISODateWithMs));
}

TEST(Customer, IsOverTheLimitOnlyWhenItOwesStrictlyMore) {
    struct Case {
        Json owed;
        Json limit;
        bool over;
    };
    // Owing exactly the limit is still within it: 1500 against 1500 is not over, 1500.01 is. A
    // limit of 0 is passed by the first cent, whereas a null limit is never passed. A null debt
    // counts as zero here.
    for (const Case& c :
         {Case{100000, nullptr, false}, Case{"0.01", 0, true}, Case{0, 0, false}, Case{"1500", "1500", false},
          Case{"1500.01", 1500, true}, Case{nullptr, 10, false}}) {
        EXPECT_EQ(record(c.owed, c.limit).overLimit(), c.over) << c.owed.dump() << " / " << c.limit.dump();
    }
}

TEST(Customer, ReadsMissingAmountsAsZeroAndRefusesRecordsWithoutAnId) {
    const Customer bare = Customer::fromJson(Json{{"id", "c-9"}, {"name", nullptr}});
    EXPECT_EQ(bare.owed(), Decimal(0));
    EXPECT_EQ(bare.totalBought(), Decimal(0));
    EXPECT_FALSE(bare.creditLimit().has_value());
    EXPECT_TRUE(bare.name().isEmpty());
    // A name that came as a number is turned into text instead of being refused.
    EXPECT_EQ(Customer::fromJson(Json{{"id", "c"}, {"name", 42}}).name(), QStringLiteral("42"));
    EXPECT_THROW(Customer::fromJson(Json{{"name", "Sin id"}}), FormatException);
    // A missing amount is zero, but one that is present and unreadable throws, so a bad figure
    // cannot pass for no debt.
    EXPECT_THROW(record("mucho", nullptr), FormatException);
}

TEST(Customer, CountsWholeDaysOwedFromTheOldestPendingSale) {
    EXPECT_EQ(record(10, nullptr).daysOwed(kNow), 0);
    // Days are cut down, not rounded: 0.99 gives 0 and 14.9 gives 14. A record without a pending
    // date gives 0 as well.
    EXPECT_EQ(record(10, nullptr, Json{{"oldest_pending_at", daysAgo(0.99)}}).daysOwed(kNow), 0);
    EXPECT_EQ(record(10, nullptr, Json{{"oldest_pending_at", daysAgo(1)}}).daysOwed(kNow), 1);
    EXPECT_EQ(record(10, nullptr, Json{{"oldest_pending_at", daysAgo(14.9)}}).daysOwed(kNow), 14);
}

TEST(Customer, SearchFindsFoldedNamesAndPhonesAsTyped) {
    const Customer customer = record(0, nullptr, Json{{"name", "José Ñúñez"}, {"phone", "+53 5 234 5678"}});
    struct Case {
        const char* search;
        bool found;
    };
    // Names match without regard to case or accents, so "nunez " finds Ñúñez once trimmed. Phones
    // match with their spaces as stored: "234" is found, but "2345" is not, because a space stands
    // between 234 and 5678. A blank search matches.
    for (const Case& c :
         {Case{"", true}, Case{"   ", true}, Case{"jose", true}, Case{"ÑUÑ", true}, Case{"nunez ", true},
          Case{"234", true}, Case{"+53 5", true}, Case{"2345", false}, Case{"maria", false}}) {
        EXPECT_EQ(matchesCustomerSearch(customer, QString::fromUtf8(c.search)), c.found) << c.search;
    }
}

TEST(CustomerRowTexts, SayWhatIsOwedHowOldAndInWhichColour) {
    struct Case {
        const char* name;
        Json fields;
        const char* subtitle;
        CustomerTone subtitleTone;
        // Empty when the row shows no amount, as for a customer who is paid up.
        std::optional<const char*> amount;
        CustomerTone amountTone;
    };
    // The limit comes before age: 600 owed against 500 replaces the count of sales with the
    // warning. Below the limit the amount's colour follows the age, still Warning at 14 days and
    // Danger from 15. A phone of blanks counts as none, so that row says "Al día".
    const Case cases[] = {
        {"over the limit", Json{{"owed_cup", 600}, {"credit_limit_cup", 500}, {"owed_count", 2}},
         "Pasa su límite de 500 CUP", CustomerTone::Danger, "600 CUP", CustomerTone::Danger},
        {"one sale, no date", Json{{"owed_cup", 80}, {"owed_count", 1}}, "1 venta por cobrar · hoy",
         CustomerTone::Secondary, "80 CUP", CustomerTone::Warning},
        {"a day", Json{{"owed_cup", 80}, {"owed_count", 2}, {"oldest_pending_at", daysAgo(1)}},
         "2 ventas por cobrar · hace 1 día", CustomerTone::Secondary, "80 CUP", CustomerTone::Warning},
        {"fourteen days", Json{{"owed_cup", 80}, {"owed_count", 2}, {"oldest_pending_at", daysAgo(14)}},
         "2 ventas por cobrar · hace 14 días", CustomerTone::Secondary, "80 CUP", CustomerTone::Warning},
        {"fifteen days", Json{{"owed_cup", "1250.5"}, {"owed_count", 3}, {"oldest_pending_at", daysAgo(15)}},
         "3 ventas por cobrar · hace 15 días", CustomerTone::Secondary, "1.250,50 CUP", CustomerTone::Danger},
        {"paid up with a phone", Json{{"owed_cup", 0}, {"phone", "5 876 1122"}}, "5 876 1122",
         CustomerTone::Secondary, std::nullopt, CustomerTone::Success},
        {"paid up without a phone", Json{{"owed_cup", 0}, {"phone", "  "}}, "Al día", CustomerTone::Secondary,
         std::nullopt, CustomerTone::Success},
        // The server sent no figure: neither paid up nor an amount.
        {"owed unknown", Json{{"owed_cup", nullptr}, {"phone", "5 876 1122"}}, "5 876 1122",
         CustomerTone::Secondary, "Sin datos", CustomerTone::Secondary},
        {"owed unknown without a phone", Json{{"owed_cup", nullptr}}, "", CustomerTone::Secondary,
         "Sin datos", CustomerTone::Secondary},
    };
    for (const Case& c : cases) {
        // Built without record(), so a key that a case does not name is absent from the JSON
        // rather than null.
        Json map{{"id", "c"}, {"name", "Marta"}};
        for (const auto& [key, value] : c.fields.items())
            map[key] = value;
        const CustomerRowTexts texts = customerRowTexts(Customer::fromJson(map), kNow);
        EXPECT_EQ(texts.title, QStringLiteral("Marta")) << c.name;
        EXPECT_EQ(texts.subtitle, QString::fromUtf8(c.subtitle)) << c.name;
        EXPECT_EQ(texts.subtitleTone, c.subtitleTone) << c.name;
        // Bold follows the subtitle's tone and not the amount's: at fifteen days the amount is
        // Danger while the subtitle stays plain.
        EXPECT_EQ(texts.subtitleBold, c.subtitleTone == CustomerTone::Danger) << c.name;
        EXPECT_EQ(texts.amount,
                  c.amount ? std::optional<QString>(QString::fromUtf8(*c.amount)) : std::nullopt)
            << c.name;
        EXPECT_EQ(texts.amountTone, c.amountTone) << c.name;
    }
}

} // namespace
