#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One line of the cart being sold.
struct CartLine {
    QString productId;
    QString name;
    Decimal quantity;
    Decimal price;
    bool operator==(const CartLine&) const = default;
};

// The cart of the new-sale screen and whose it is.
struct Cart {
    std::optional<QString> userId;
    QList<CartLine> lines;
    bool isEmpty() const { return lines.isEmpty(); }
    bool operator==(const Cart&) const = default;
};

// Starts empty, then takes the cart kept under "cart:v1" when it was kept by the signed-in user.
class CartNotifier : public Notifier<Cart> {
public:
    CartNotifier(std::optional<QString> userId, std::shared_ptr<class AppDatabase> database);

private:
    QCoro::Task<> restore();
    std::shared_ptr<class AppDatabase> m_database;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The kept form: {"user": id, "lines": [{"product_id", "name", "quantity", "price"}]}; nothing when `json` is
// not that or belongs to someone else.
std::optional<Cart> cartFromJson(const Json& json, const QString& userId);

extern const NotifierProvider<CartNotifier> cartProvider;

// The current US-dollar rate: CUP per dollar.
struct ExchangeRate {
    Decimal value;
    bool stale = false;
    QDateTime fetchedAt;
};

// The newest cached rate, marked stale when "rate_stale" is "1"; nothing when none is cached.
extern const FutureProvider<std::optional<ExchangeRate>> currentRateProvider;

// One rate of the business.
struct RateInfo {
    QString currency;
    std::optional<Decimal> value;
    std::optional<QString> id;
    std::optional<QString> mode;
    std::optional<QDateTime> fetchedAt;
};

// The shop's payment configuration.
struct PaymentConfig {
    QString baseCurrency = QStringLiteral("CUP");
    QStringList payMethods{QStringLiteral("cup_cash"), QStringLiteral("cup_transfer")};
    QString usdRateMode = QStringLiteral("auto");
    QString eurRateMode = QStringLiteral("manual");
    QList<RateInfo> rates;
    bool shareProducts = false;
    // Sellers may receive goods; only a JSON true turns it on.
    bool sellersCanReceive = false;

    std::optional<RateInfo> rateOf(const QString& currency) const;
    // Reads the answer of "business_rates"; what is missing keeps its default.
    static PaymentConfig fromJson(const Json& json);
};

// The configuration of the current business, read through the offline cache; the default without a
// membership or on any failure. Sets the base-currency label of amounts each time it yields.
extern const FutureProvider<PaymentConfig> paymentConfigProvider;

} // namespace verallo
