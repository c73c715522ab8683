/*
 * Takes pictures of the payments screen and the dollar-rate screen for shops with different base
 * currencies and rate modes. Each parameter carries a builder, a payment configuration and an
 * optional current rate, which become provider overrides over a new database. A screen is built in
 * light and photographed, then switched to dark and photographed again, and both pictures are
 * checked for readable texts and named controls. The theme and the currency label are shared by
 * the whole process, so they are set before building and restored after each test.
 */
#include "gallery_support.h"

#include "support/contrast.h"
#include "support/readable_controls.h"

#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/rate_history.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/ui/payments_screen.h"
#include "features/payments/ui/rate_field.h"
#include "features/payments/ui/rate_screen.h"
#include "support/event_loop.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The base for the times here: the rates' fetch time, the history's days and the fake clock are
// derived from it.
const QDateTime kFetched(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC);

// With no `value` the rate keeps its default, which gives a currency that is listed without a
// rate. `value` is a whole number, so fractions must be set afterwards.
RateInfo rate(const char* currency, std::optional<int> value, const char* mode) {
    RateInfo info;
    info.currency = QLatin1String(currency);
    if (value)
        info.value = Decimal(*value);
    info.mode = QLatin1String(mode);
    info.fetchedAt = kFetched.toLocalTime();
    return info;
}

// One case of the test. `current` is the dollar rate in force, and no value means there is none.
struct Shot {
    const char* name;
    // Builds the screen over the container.
    std::function<QWidget*(ProviderContainer&)> build;
    PaymentConfig config;
    std::optional<ExchangeRate> current;
};

void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

// Keeps the default base currency. The dollar follows an automatic rate of 410, while the euro is
// accepted but has no rate yet, so the picture includes a rate still to be filled in.
PaymentConfig pesoShop() {
    PaymentConfig config;
    config.methods = {QStringLiteral("cup_cash"), QStringLiteral("usd_cash"), QStringLiteral("eur")};
    config.rates = {rate("USD", 410, "auto"), rate("EUR", std::nullopt, "manual")};
    return config;
}

// The dollar is the base here, so the list has a rate for the euro alone.
PaymentConfig dollarShop() {
    PaymentConfig config;
    config.baseCurrency = QStringLiteral("USD");
    config.methods = {QStringLiteral("usd_cash"), QStringLiteral("usd_zelle"), QStringLiteral("eur")};
    config.usdRateMode = QStringLiteral("manual");
    config.rates = {rate("EUR", 1, "manual")};
    // Replaces the 1 passed above, because `rate` cannot take 0.93.
    config.rates[0].value = Decimal::parse("0.93");
    return config;
}

// Both rates are entered by hand. The 420 matches the current rate of the "rate" shot, so the
// screen's two sources agree.
PaymentConfig euroByHand() {
    PaymentConfig config;
    config.methods = {QStringLiteral("cup_cash"), QStringLiteral("cup_transfer"), QStringLiteral("eur")};
    config.rates = {rate("USD", 420, "manual"), rate("EUR", 455, "manual")};
    return config;
}

class PaymentsGallery : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir)); }
    // The last pass leaves the dark theme, and the dollar shop leaves its own currency label. Both
    // would show up in later tests.
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
    }

    ScopedReduceMotion still{true};
    // An hour after the rates were fetched: the dollar rate is fresh.
    FakeClock clock{kFetched.addSecs(3600)};
    // Declared after `clock`, which it takes, so it is built later and destroyed earlier than the
    // clock it puts in place.
    ScopedClock scopedClock{clock};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

} // namespace

// Each screen built light, shot, then switched to dark while shown and shot again, wide and narrow.
TEST_P(PaymentsGallery, Screen) {
    const Shot& shot = GetParam();
    struct Size {
        const char* name;
        QSize size;
    };
    for (const Size& size : {Size{"wide", {1100, 1250}}, Size{"narrow", {420, 1700}}}) {
        applyTheme(buildTheme(Brightness::Light, false));
        // Set before the screen is built, so amounts formatted during construction already carry
        // the right currency.
        Money::setBaseCurrencyLabel(shot.config.baseCurrency);
        // A folder and database for each size, so nothing saved by the wide screen reaches the
        // narrow one. The folder is declared first and therefore removed after the database object
        // is released.
        QTemporaryDir folder;
        auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        // One row a day, newest first: 420, then 410, then 405.5. The first is marked `true` and
        // the older two `false`, so both kinds of row are in the picture.
        const QList<RateHistoryRow> history{
            {Decimal(420), true, kFetched.toLocalTime()},
            {Decimal(410), false, kFetched.addDays(-1).toLocalTime()},
            {Decimal::parse("405.5"), false, kFetched.addDays(-2).toLocalTime()}};
        {
            ProviderContainer container({databaseProvider.overrideWithValue(database),
                                         membershipProvider.overrideWithValue(Membership(
                                             QStringLiteral("America/Havana"), QStringLiteral("b-1"),
                                             QStringLiteral("Bodega La Esquina"), QStringLiteral("admin"))),
                                         paymentConfigProvider.overrideWithValue(shot.config),
                                         currentRateProvider.overrideWithValue(shot.current),
                                         rateHistoryProvider.overrideWithValue(history)});
            std::unique_ptr<QWidget> screen(shot.build(container));
            screen->setAutoFillBackground(true);
            screen->resize(size.size);
            screen->show();
            // Lets the reads started by showing the screen finish before its contents are changed.
            drainDatabase(*database);
            // Not each screen has this field, so a null result skips the step. Where it exists,
            // 455 is typed as a user would leave it, before both pictures.
            if (auto* field = screen->findChild<RateField*>(QStringLiteral("euroField")))
                field->setText(QStringLiteral("455"));

            // The first pass sets light again, which changes nothing. The second switches the live
            // screen to dark, and `settleLayouts` lets it settle before the picture.
            for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
                applyTheme(buildTheme(brightness, false));
                settleLayouts();
                const QImage image = renderAt(screen.get(), 2);
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(dir, QString::fromLatin1(shot.name), QString::fromLatin1(size.name),
                             brightness == Brightness::Dark ? QStringLiteral("dark")
                                                            : QStringLiteral("light"));
                EXPECT_TRUE(image.save(file)) << file.toStdString();
                EXPECT_FALSE(isOneColour(image, 3));
                // These screens are full of text, so ten or fewer checked texts would mean that
                // much of the content did not appear.
                EXPECT_GT(expectReadableTexts(screen.get(), image, file), 10);
                expectNamedControls(screen.get(), file);
            }
            const QString base =
                QStringLiteral("%1/%2-%3")
                    .arg(dir, QString::fromLatin1(shot.name), QString::fromLatin1(size.name));
            expectNoAmountCut(screen.get(), base, base);
            // The screen is destroyed first, then the database work it may have started is
            // finished, while the container and the database still exist.
            screen.reset();
            drainDatabase(*database);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The current rates repeat the dollar rates of their configurations: 420 for the manual shop and
// 410 for the automatic one. The automatic rate also carries a second time, 1800 seconds before
// the fetch, so 10:30 UTC against 11:00.
INSTANTIATE_TEST_SUITE_P(
    Screens, PaymentsGallery,
    ::testing::Values(
        Shot{"payments", [](ProviderContainer& c) -> QWidget* { return new PaymentsScreen(c); }, pesoShop(),
             std::nullopt},
        Shot{"payments-dollars", [](ProviderContainer& c) -> QWidget* { return new PaymentsScreen(c); },
             dollarShop(), std::nullopt},
        Shot{"rate", [](ProviderContainer& c) -> QWidget* { return new RateScreen(c); }, euroByHand(),
             ExchangeRate(QStringLiteral("m-1"), Decimal(420), QStringLiteral("manual"), kFetched)},
        Shot{"rate-auto", [](ProviderContainer& c) -> QWidget* { return new RateScreen(c); }, pesoShop(),
             ExchangeRate(QStringLiteral("r-1"), Decimal(410), QStringLiteral("eltoque"), kFetched,
                          kFetched.addSecs(-1800))}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        // Test names may not contain hyphens, so "rate-auto" becomes "rateauto". Names must still
        // differ once the hyphens are gone.
        return name.remove(u'-').toStdString();
    });
