/*
 * Checks the parts of notices that need no database or screen: their JSON form, the key that stops
 * repeats, the trimming of the list, the preferences with quiet hours, and the texts for age and
 * day. Inputs sit mostly in tables of named rows, and the name appears in a failure. Moments are
 * built from local dates, because keys, quiet hours and headings go by the local day and clock.
 */
#include "core/notifications/notification_id.h"
#include "features/notices/data/app_notice.h"
#include "features/notices/data/notice_prefs.h"
#include "features/notices/data/notice_texts.h"

#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Gives microseconds for a local date and time; noon is the default, which keeps a test that only
// cares about the day well away from midnight.
qint64 local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return microsOfLocalTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime));
}

// Builds a complete notice in which only the key, the time and the kind vary. The id is made from
// time and kind, so two notices of one kind at the same moment share it.
AppNotice notice(const QString& key, qint64 at, NoticeType type = NoticeType::StockLow) {
    AppNotice made;
    made.id = QStringLiteral("%1-%2-0").arg(at).arg(noticeTypeName(type));
    made.type = type;
    made.title = QStringLiteral("Stock bajo");
    made.body = QStringLiteral("Arroz: quedan 2 kg.");
    made.atMicros = at;
    made.dedupeKey = key;
    return made;
}

TEST(AppNotice, WritesItsKeysInOrderAndReadsThemBack) {
    // 120'000 microseconds are 120 milliseconds, which the text below shows as ".120".
    AppNotice one = notice(QStringLiteral("stockLow:p1:2026-03-05"), local(2026, 3, 5, 14, 7, 9) + 120'000);
    const Json json = one.toJson();
    // Compared as text and not as JSON, so the order of the keys counts too. A notice without a
    // route still writes "ro" as null.
    EXPECT_EQ(json.dump(),
              R"({"id":")" + sstr(one.id) +
                  R"(","ty":"stockLow","ti":"Stock bajo","bo":"Arroz: quedan 2 kg.",)"
                  R"("at":"2026-03-05T14:07:09.120","dk":"stockLow:p1:2026-03-05","ro":null,"rd":false})");
    EXPECT_EQ(AppNotice::fromJson(json), one);

    // 120'000 + 345 microseconds no longer fit in three digits, so the time is written with six:
    // ".120345".
    one.atMicros += 345;
    one.read = true;
    one.route = QStringLiteral("/mas/pedidos");
    EXPECT_EQ(one.toJson()["at"], "2026-03-05T14:07:09.120345") << "microseconds only when there are some";
    EXPECT_EQ(AppNotice::fromJson(one.toJson()), one);
}

TEST(AppNotice, AnEntryThatCannotBeReadIsLeftOutAndTheRestKeepTheirOrder) {
    const Json good = notice(QStringLiteral("a"), local(2026, 3, 5)).toJson();
    // Copies the good entry and changes one field, so a row fails for the reason its name gives
    // and no other.
    const auto with = [&good](const char* key, Json value) {
        Json changed = good;
        changed[key] = std::move(value);
        return changed;
    };
    // Removing a key differs from setting it to null, so this entry is built separately.
    const Json without = [&good] {
        Json changed = good;
        changed.erase("dk");
        return changed;
    }();
    const struct {
        const char* name;
        Json entry;
    } broken[] = {
        {"not an object", Json::array()},
        {"unknown kind", with("ty", "meteor")},
        {"a number for the title", with("ti", 4)},
        {"no dedupe key", without},
        {"no date", with("at", "ayer")},
        {"an impossible date", with("at", "2026-02-30T10:00:00.000")},
    };
    for (const auto& row : broken) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppNotice::fromJson(row.entry), std::nullopt);
        // The broken entry stands between two good ones. If reading stopped at it, the list would
        // have one notice and not two.
        Json list = Json::array({good, row.entry, with("id", "second")});
        const QList<AppNotice> read = AppNotice::decodeList(qstr(list.dump()));
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[1].id, QStringLiteral("second"));
    }
    // The text "true" is not the boolean, so the notice counts as unread, but it is not rejected
    // as a wrong title is.
    EXPECT_TRUE(AppNotice::fromJson(with("rd", "true"))->read == false) << "only the value true is read";
    // A missing route is allowed and reads the same as null.
    Json noRoute = good;
    noRoute.erase("ro");
    EXPECT_EQ(AppNotice::fromJson(noRoute)->route, std::nullopt);
    // Text that is not a JSON list gives an empty list and no exception, whether it is broken JSON
    // or valid JSON of another type.
    for (const char* text : {"", "{", "{}", "\"x\"", "null"})
        EXPECT_TRUE(AppNotice::decodeList(QString::fromLatin1(text)).isEmpty()) << text;
    EXPECT_TRUE(AppNotice::decodeList(std::nullopt).isEmpty());
}

TEST(NoticeKey, IsTheKindTheObjectAndTheLocalDay) {
    // One minute before midnight still belongs to the 5th, since the day is taken from local time.
    EXPECT_EQ(noticeKey(NoticeType::StockLow, QStringLiteral("p1"), local(2026, 3, 5, 23, 59)),
              QStringLiteral("stockLow:p1:2026-03-05"));
    // Without an object the middle part stays empty, which leaves two colons in a row.
    EXPECT_EQ(noticeKey(NoticeType::Summary, QString(), local(2026, 3, 5, 0, 0)),
              QStringLiteral("summary::2026-03-05"));
    // Month and day have two digits, but the year is not filled up to four.
    EXPECT_EQ(noticeKey(NoticeType::Order, QStringLiteral("o"), local(926, 11, 30)),
              QStringLiteral("order:o:926-11-30"));
}

TEST(AddNotice, KeepsFortyFiveDaysNewestFirstAndAtMostTwoHundred) {
    const qint64 now = local(2026, 5, 1);
    // 24 * 60 * 60 seconds in microseconds.
    const qint64 day = 86'400'000'000LL;
    // `age` is taken away from now, so a negative one lies in the future. The limit itself still
    // counts as kept: 45 days stay and one microsecond more does not.
    const struct {
        const char* name;
        qint64 age;
        bool kept;
    } ages[] = {
        {"a minute", 60'000'000, true},
        {"exactly 45 days", 45 * day, true},
        {"45 days and a microsecond", 45 * day + 1, false},
        {"60 days", 60 * day, false},
        {"a time ahead of now", -day, true},
    };
    for (const auto& row : ages) {
        SCOPED_TRACE(row.name);
        // The new notice is always added here, so two entries mean that the old one stayed and one
        // means that it was dropped.
        const QList<AppNotice> list = addNotice({notice(QStringLiteral("old"), now - row.age)},
                                                notice(QStringLiteral("new"), now), now);
        EXPECT_EQ(list.size(), row.kept ? 2 : 1);
    }

    QList<AppNotice> full;
    // k0 is one second old and each following one a second older, so the last one made is the
    // oldest.
    for (int i = 0; i < kMaxNotices; ++i)
        full << notice(QStringLiteral("k%1").arg(i), now - qint64(i + 1) * 1'000'000);
    const QList<AppNotice> next = addNotice(full, notice(QStringLiteral("newest"), now), now);
    // The new notice and k0 to k198 make 200, so k199 is the one pushed out.
    ASSERT_EQ(next.size(), kMaxNotices);
    EXPECT_EQ(next.first().dedupeKey, QStringLiteral("newest"));
    EXPECT_EQ(next.last().dedupeKey, QStringLiteral("k198")) << "the oldest one goes";

    // Added out of order, the list still reads newest first.
    const QList<AppNotice> sorted =
        addNotice({notice(QStringLiteral("b"), now - 10), notice(QStringLiteral("a"), now - 30)},
                  notice(QStringLiteral("c"), now - 20), now);
    EXPECT_EQ((QStringList{sorted[0].dedupeKey, sorted[1].dedupeKey, sorted[2].dedupeKey}),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
}

TEST(AddNotice, AnyNoticeWithTheSameKeyBlocksTheNewOne) {
    const qint64 now = local(2026, 5, 1);
    // 40 days is within the 45 that are kept, so the old notice is still there to block. It is
    // marked read to show that reading does not free a key.
    AppNotice old = notice(QStringLiteral("update:20261209"), now - 40LL * 86'400'000'000LL);
    old.read = true;
    const QList<AppNotice> list{old};
    // A blocked notice leaves the list equal to what it was, with nothing added or moved.
    EXPECT_EQ(addNotice(list, notice(QStringLiteral("update:20261209"), now), now), list);
}

TEST(NoticePrefs, ReadsWhatItCanAndDefaultsTheRest) {
    // Expected values are given as switches, quiet, start minute and end minute. A field that
    // cannot be used falls back on its own, leaving the others. A switch is on only for the value
    // true, so 1 reads as off. 60.9 is cut to 60, and the minutes 1440 and -5 lie outside the day
    // and give the defaults.
    const struct {
        const char* name;
        std::optional<QString> stored;
        NoticePrefs expected;
    } rows[] = {
        {"nothing stored", std::nullopt, NoticePrefs{}},
        {"empty", QString(), NoticePrefs{}},
        {"not JSON", QStringLiteral("{en:"), NoticePrefs{}},
        {"not an object", QStringLiteral("[1]"), NoticePrefs{}},
        {"orders off, quiet on", QStringLiteral(R"({"en":{"order":false},"q":true})"),
         NoticePrefs{{{QStringLiteral("order"), false}}, true, 1320, 420}},
        {"only true is on", QStringLiteral(R"({"en":{"sale":1,"goal":true},"q":"yes","f":60.9,"t":90})"),
         NoticePrefs{{{QStringLiteral("sale"), false}, {QStringLiteral("goal"), true}}, false, 60, 90}},
        {"a minute past the day", QStringLiteral(R"({"f":1440,"t":-5})"), NoticePrefs{}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoticePrefs::fromJson(row.stored), row.expected);
    }
    // The stored text mentions orders only, so the other two kinds below answer with the default
    // of their kind.
    const NoticePrefs orders = NoticePrefs::fromJson(QStringLiteral(R"({"en":{"order":false},"q":true})"));
    EXPECT_FALSE(orders.isOn(NoticeType::Order));
    EXPECT_TRUE(orders.isOn(NoticeType::StockOut)) << "pushed by default";
    EXPECT_FALSE(orders.isOn(NoticeType::Receivable)) << "silent by default";
    // Changing a switch returns new preferences, which is what allows the chaining; `orders`
    // itself stays as it was.
    EXPECT_EQ(orders.withEnabled(NoticeType::Order, true).withEnabled(NoticeType::Goal, true).toJson(),
              QStringLiteral(R"({"en":{"order":true,"goal":true},"q":true,"f":1320,"t":420})"));
}

TEST(NoticePrefs, QuietHoursMayWrapMidnightAndAnEmptyWindowIsNeverQuiet) {
    const auto at = [](int hour, int minute) {
        return QDateTime(QDate(2026, 3, 5), QTime(hour, minute), Qt::LocalTime);
    };
    // Turns quiet on and keeps the default window, 1320 to 420. The start is greater than the end,
    // so it runs over midnight.
    const NoticePrefs night = NoticePrefs{}.copyWith(true);
    // An ordinary window within one day, from minute 540 to minute 1020.
    const NoticePrefs day = night.copyWith(std::nullopt, 9 * 60, 17 * 60);
    // Start and end are the same minute, which could mean the whole day or nothing; it is read as
    // nothing.
    const NoticePrefs empty = night.copyWith(std::nullopt, 600, 600);
    // The start belongs to the window and the end does not: 22:00 is quiet, 06:59 is minute 419
    // and still quiet, and 07:00 is minute 420 and no longer so.
    const struct {
        const char* name;
        NoticePrefs prefs;
        int hour, minute;
        bool quiet;
    } rows[] = {
        {"22:00 starts the night", night, 22, 0, true},
        {"06:59 is still night", night, 6, 59, true},
        {"midnight", night, 0, 0, true},
        {"07:00 ends it", night, 7, 0, false},
        {"21:59 is before it", night, 21, 59, false},
        {"quiet hours off", NoticePrefs{}, 23, 0, false},
        {"from = to", empty, 10, 0, false},
        {"from = to, other time", empty, 3, 0, false},
        {"inside a day window", day, 12, 30, true},
        {"the day window's end", day, 17, 0, false},
        {"before the day window", day, 8, 59, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isQuietNow(row.prefs, at(row.hour, row.minute)), row.quiet);
    }
}

TEST(NoticePrefs, AKindRingsOnlyForWhoMaySeeItWithItsSwitchOnOutsideQuietHours) {
    // Noon lies outside the default quiet window and 23:00 inside it, so the same preferences can
    // give both answers.
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0), Qt::LocalTime);
    const QDateTime night(QDate(2026, 3, 5), QTime(23, 0), Qt::LocalTime);
    const NoticePrefs quiet = NoticePrefs{}.copyWith(true);
    // The last argument says whether the user is an admin. The checks that expect silence differ
    // from a ringing case in one condition each.
    EXPECT_TRUE(shouldPush(NoticePrefs{}, NoticeType::Sale, noon, true));
    EXPECT_FALSE(shouldPush(NoticePrefs{}, NoticeType::Sale, noon, false)) << "admin only";
    EXPECT_FALSE(shouldPush(NoticePrefs{}, NoticeType::Receivable, noon, true)) << "off by default";
    // Receivables may be seen by a seller and are merely off by default, so switching them on is
    // enough.
    EXPECT_TRUE(shouldPush(NoticePrefs{}.withEnabled(NoticeType::Receivable, true), NoticeType::Receivable,
                           noon, false));
    EXPECT_FALSE(
        shouldPush(NoticePrefs{}.withEnabled(NoticeType::Order, false), NoticeType::Order, noon, true));
    EXPECT_FALSE(shouldPush(quiet, NoticeType::StockOut, night, false));
    EXPECT_TRUE(shouldPush(quiet, NoticeType::StockOut, noon, false));
}

TEST(NoticeTypes, ASellerSeesSixKindsInOrder) {
    EXPECT_EQ(noticeTypesFor(false),
              (QList<NoticeType>{NoticeType::StockOut, NoticeType::StockLow, NoticeType::Order,
                                 NoticeType::Receivable, NoticeType::Shift, NoticeType::Update}));
    EXPECT_EQ(noticeTypesFor(true).size(), 12);
    // A name must lead back to its own kind, because notices are stored by name.
    for (const NoticeKind& kind : noticeKinds())
        EXPECT_EQ(noticeTypeNamed(QString::fromLatin1(kind.name)), kind.type);
    // Names are matched by case: the stored form is "stockOut".
    EXPECT_EQ(noticeTypeNamed(QStringLiteral("StockOut")), std::nullopt);
}

TEST(NotificationId, IsFnv1aOfTheKeySoItIsTheSameInEveryRun) {
    // Reference values of 32-bit FNV-1a, cut to 31 bits.
    EXPECT_EQ(notificationIdFor(QString()), int(2166136261u & 0x7fffffffu));
    // Cutting to 31 bits clears the top bit, so 0xe40c292c becomes 0x640c292c and the id cannot be
    // negative as an int.
    EXPECT_EQ(notificationIdFor(QStringLiteral("a")), int(0xe40c292cu & 0x7fffffffu));
    EXPECT_EQ(notificationIdFor(QStringLiteral("foobar")), int(0xbf9cf968u & 0x7fffffffu));
    // Two keys that differ in one character should give two ids, or one notification could take
    // the place of the other.
    EXPECT_NE(notificationIdFor(QStringLiteral("stockOut:p1:2026-03-05")),
              notificationIdFor(QStringLiteral("stockOut:p2:2026-03-05")));
    // Letters outside ASCII go through the hash too and must still give a number that is not
    // negative.
    EXPECT_GE(notificationIdFor(QStringLiteral("ñandú")), 0);
}

TEST(NoticeTexts, AgesReadAsTheCardShowsThem) {
    // Under a minute, or ahead of now, reads as "ahora". Minutes win over the change of day: 23:50
    // to 00:10 is "hace 20 min". Twelve hours back on the day before is "ayer" and not a count of
    // hours. Days are counted by the calendar: noon on the 2nd to 10:00 on the 5th is under 72
    // hours but reads as three days.
    const struct {
        const char* name;
        qint64 at, now;
        const char* text;
    } rows[] = {
        {"59 s", local(2026, 3, 5, 9, 59, 1), local(2026, 3, 5, 10, 0), "ahora"},
        {"in the future", local(2026, 3, 5, 10, 5), local(2026, 3, 5, 10, 0), "ahora"},
        {"one hour one minute", local(2026, 3, 5, 8, 59), local(2026, 3, 5, 10, 0), "hace 1 h"},
        {"across midnight in minutes", local(2026, 3, 4, 23, 50), local(2026, 3, 5, 0, 10), "hace 20 min"},
        {"22:00 the day before", local(2026, 3, 4, 22, 0), local(2026, 3, 5, 10, 0), "ayer"},
        {"three days", local(2026, 3, 2, 12, 0), local(2026, 3, 5, 10, 0), "hace 3 días"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(relativeTime(row.at, row.now), QString::fromUtf8(row.text)) << row.name;
    // Minutes of the day become hours and minutes: 1320 / 60 = 22 with nothing left over.
    EXPECT_EQ(hhmm(1320), QStringLiteral("22:00"));
    EXPECT_EQ(hhmm(420), QStringLiteral("07:00"));
    // 1325 = 22 * 60 + 5.
    EXPECT_EQ(timeOfMin(1325), QTime(22, 5));
}

TEST(NoticeTexts, SectionsHeadEachDayGroupOnce) {
    const qint64 now = local(2026, 3, 5, 10, 0);
    // Given newest first, so notices of one day group stand together. The second is from one
    // minute past midnight and still belongs to today.
    const QList<AppNotice> list{notice(QStringLiteral("1"), local(2026, 3, 5, 9, 0)),
                                notice(QStringLiteral("2"), local(2026, 3, 5, 0, 1)),
                                notice(QStringLiteral("3"), local(2026, 3, 4, 23, 0)),
                                notice(QStringLiteral("4"), local(2026, 2, 26, 8, 0)),
                                notice(QStringLiteral("5"), local(2026, 2, 20, 8, 0))};
    const QList<NoticeSection> sections = noticeSections(list, now);
    // Five notices make three sections of two, one and two. The last two are six days apart yet
    // share a heading, because days before yesterday are not told apart.
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].day, NoticeDay::Today);
    EXPECT_EQ(sections[0].notices.size(), 2);
    EXPECT_EQ(sections[1].day, NoticeDay::Yesterday);
    EXPECT_EQ(sections[2].day, NoticeDay::Earlier);
    EXPECT_EQ(sections[2].notices.size(), 2);
}

} // namespace
