/*
 * Checks the offline banner from its wording up to the widget. The first two tests call the text
 * functions with an explicit current time, so they need neither a clock nor a theme. The widget
 * takes no such argument, so its colour test installs a fake clock set to the same moment. The
 * last test drives one banner through successive states and watches its visibility and icon.
 */
#include "app/ui/offline_banner.h"

#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "core/money/money.h"
#include "core/time/clock.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 0));

// One row of input and expected text; an empty optional means there is no saved data or no known
// total, and the name only labels a failure.
struct TextCase {
    const char* name;
    std::optional<QDateTime> savedAt;
    int pending;
    std::optional<Decimal> total;
    QString text;
};

} // namespace

TEST(OfflineBanner, TheTimePhraseSaysTheHourTodayAndTheDateOtherwise) {
    // The calendar day decides, not the hours elapsed: against 20:00 on the 15th, 00:00 that day
    // gives only the hour, while 23:59 on the 14th, one minute earlier, gives the date. The same
    // day a year before also gets the date, without a year.
    const std::pair<QDateTime, QString> cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(9, 5)), QStringLiteral("a las 09:05")},
        {QDateTime(QDate(2026, 12, 15), QTime(0, 0)), QStringLiteral("a las 00:00")},
        {QDateTime(QDate(2026, 12, 14), QTime(23, 59)), QStringLiteral("el 14 de dic a las 23:59")},
        {QDateTime(QDate(2026, 9, 3), QTime(7, 30)), QStringLiteral("el 3 de sept a las 07:30")},
        {QDateTime(QDate(2025, 12, 15), QTime(9, 5)), QStringLiteral("el 15 de dic a las 09:05")},
    };
    for (const auto& [at, phrase] : cases)
        EXPECT_EQ(offlineWhenPhrase(at, kNow), phrase) << at.toString(Qt::ISODate).toStdString();
}

TEST(OfflineBanner, TheTextJoinsTheSavedTimeAndThePendingSales) {
    const QDateTime today(QDate(2026, 12, 15), QTime(9, 5));
    const QDateTime yesterday(QDate(2026, 12, 14), QTime(18, 30));
    // Each half is left out when it has nothing to say, and the separator appears only between two
    // halves. A total counts only with pending sales: 1250.5 shows beside 2 sales, while 10 with 0
    // sales is dropped.
    const TextCase cases[] = {
        {"nothing", std::nullopt, 0, std::nullopt, QString()},
        {"today", today, 0, std::nullopt, QStringLiteral("Sin conexión · datos guardados a las 09:05")},
        {"yesterday and three", yesterday, 3, std::nullopt,
         QStringLiteral(
             "Sin conexión · datos guardados el 14 de dic a las 18:30 · incluye 3 ventas PENDIENTES "
             "de enviar")},
        {"one pending", std::nullopt, 1, std::nullopt, QStringLiteral("incluye 1 venta PENDIENTE de enviar")},
        {"two with total", std::nullopt, 2, Decimal::parse(QStringLiteral("1250.5")),
         QStringLiteral("incluye 2 ventas PENDIENTES de enviar (%1, aún sin confirmar)")
             .arg(Money::cup(Decimal::parse(QStringLiteral("1250.5"))))},
        {"total without sales", today, 0, Decimal::parse(QStringLiteral("10")),
         QStringLiteral("Sin conexión · datos guardados a las 09:05")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offlineBannerText(c.savedAt, c.pending, c.total, kNow), c.text) << c.name;
}

TEST(OfflineBanner, TheWidgetTakesTheWarmTintOfEachModeAndTheIconOfWhatItSays) {
    // The clock is given kNow in UTC, yet the banner must still judge "today" by the local day to
    // say only "a las 09:05".
    FakeClock clock(kNow.toUTC());
    ScopedClock scoped(clock);
    struct ModeCase {
        Brightness brightness;
        QColor background, icon, text;
    };
    const ModeCase modes[] = {
        {Brightness::Light, QColor(0xFF, 0xF4, 0xEC), QColor(0xB4, 0x47, 0x0B), QColor(0x0F, 0x17, 0x2A)},
        {Brightness::Dark, QColor(0x2A, 0x1A, 0x14), QColor(0xFF, 0xAA, 0x72), QColor(0xE8, 0xEE, 0xFF)},
    };
    for (const auto& mode : modes) {
        applyTheme(buildTheme(mode.brightness, false));
        QWidget page;
        OfflineBanner banner(QDateTime(QDate(2026, 12, 15), QTime(9, 5)), 2, std::nullopt, &page);
        EXPECT_EQ(OfflineBanner::backgroundColor(), mode.background);
        EXPECT_EQ(OfflineBanner::iconColor(), mode.icon);
        EXPECT_EQ(OfflineBanner::textColor(), mode.text);
        const auto labels = banner.findChildren<QLabel*>();
        // Guards the indexing below, which expects the icon label first and the text label second.
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), vrIconText(OfflineBanner::kSavedIcon));
        EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), mode.icon);
        EXPECT_EQ(
            labels[1]->text(),
            QStringLiteral("Sin conexión · datos guardados a las 09:05 · incluye 2 ventas PENDIENTES de "
                           "enviar"));
        EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
        EXPECT_EQ(labels[1]->palette().color(QPalette::WindowText), mode.text);
    }
    // The applied theme outlives this test, so the light one is restored.
    applyTheme(buildTheme(Brightness::Light, false));
}

TEST(OfflineBanner, ItHidesWithNothingToSayAndShowsTheOtherIconForPendingSalesAlone) {
    QWidget page;
    OfflineBanner banner(std::nullopt, 0, std::nullopt, &page);
    // Showing a parent also shows its children unless they were explicitly hidden, so an empty
    // banner must hide itself. The page has to be visible for the later isVisible checks to hold.
    page.show();
    EXPECT_FALSE(banner.isVisible());
    banner.setState(std::nullopt, 1);
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.iconCodePoint(), OfflineBanner::kPendingIcon);
    EXPECT_EQ(banner.text(), QStringLiteral("incluye 1 venta PENDIENTE de enviar"));
    // Saved data takes precedence: with both a time and a pending sale, the icon is the saved one.
    banner.setState(QDateTime(QDate(2026, 12, 1), QTime(8, 0)), 1);
    EXPECT_EQ(banner.iconCodePoint(), OfflineBanner::kSavedIcon);
    banner.setState(std::nullopt, 0);
    EXPECT_FALSE(banner.isVisible());
}
