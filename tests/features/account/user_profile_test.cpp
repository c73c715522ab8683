/*
 * Checks how a user profile is read from metadata, turned into procedure parameters and copied
 * with changes. Reading is lenient: a value it cannot use gives the default, no birthday and
 * notices on, instead of an error.
 */
#include "features/account/user_profile.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(UserProfile, FromMetadataReadsTheDayAndTheNoticesOnUnlessExactlyFalse) {
    // A notice is turned off by the JSON value false alone; the text "false", 0 and null leave it
    // on. A birthday may carry a time after the date, but 30 February, another date order or a
    // bare number reads as none.
    const struct {
        const char* metadata;
        std::optional<QDate> birthday;
        bool email;
        bool push;
    } rows[] = {
        {"{}", std::nullopt, true, true},
        {"null", std::nullopt, true, true},
        {R"({"birthday":"1990-03-07","notify_email":false,"notify_push":true})", QDate(1990, 3, 7), false,
         true},
        {R"({"birthday":"1990-03-07T00:00:00Z"})", QDate(1990, 3, 7), true, true},
        {R"({"birthday":"07/03/1990","notify_email":"false","notify_push":0})", std::nullopt, true, true},
        {R"({"birthday":"1990-02-30","notify_push":false})", std::nullopt, true, false},
        {R"({"birthday":19900307,"notify_email":null})", std::nullopt, true, true},
    };
    for (const auto& row : rows) {
        const UserProfile profile = UserProfile::fromMetadata(Json::parse(row.metadata));
        EXPECT_EQ(profile.birthday, row.birthday) << row.metadata;
        EXPECT_EQ(profile.notifyEmail, row.email) << row.metadata;
        EXPECT_EQ(profile.notifyPush, row.push) << row.metadata;
    }
}

TEST(UserProfile, ToParamsIsWhatTheProcedureTakes) {
    EXPECT_EQ((UserProfile{QDate(2001, 1, 9), false, true}.toParams()),
              (Json{{"p_birthday", "2001-01-09"}, {"p_notify_email", false}, {"p_notify_push", true}}));
    // A missing birthday is sent as an explicit null, not left out.
    EXPECT_EQ(UserProfile{}.toParams(),
              (Json{{"p_birthday", nullptr}, {"p_notify_email", true}, {"p_notify_push", true}}));
}

TEST(UserProfile, CopyWithChangesOnlyWhatItIsGiven) {
    const UserProfile base{QDate(1990, 3, 7), true, false};
    EXPECT_EQ(base.copyWith(), base);
    EXPECT_EQ(base.copyWith(QDate(2000, 1, 1)), (UserProfile{QDate(2000, 1, 1), true, false}));
    // The second argument clears the birthday and wins over a date given with it. An empty first
    // argument, as in the next line, keeps the old one.
    EXPECT_EQ(base.copyWith(QDate(2000, 1, 1), true), (UserProfile{std::nullopt, true, false}));
    EXPECT_EQ(base.copyWith(std::nullopt, false, false, true), (UserProfile{QDate(1990, 3, 7), false, true}));
}
