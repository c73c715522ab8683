/*
 * Fetches the shop's figures of the day and derives the headline, the light, the suggested actions
 * and a text to share. Brief::fromJson is strict and raises on a malformed answer; the provider
 * catches that like a failed call and gives no brief, the same as for somebody who is not an
 * administrator. The derived parts are computed from the parsed fields on each call, so they agree
 * with one another; the shared text also reads the clock.
 */
#include "features/advice/data/brief.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"

#include <QStringList>

namespace verallo {

namespace {

constexpr Millis kBriefLimit{12000};
constexpr VrIcon kPriceIcon{57488};
constexpr VrIcon kOutIcon{57501};
constexpr VrIcon kLowIcon{57444};
constexpr VrIcon kOwedIcon{57382};
constexpr qsizetype kMaxActions = 3;

// Returns a reference into `map`, which must outlive its use, or to one static empty object. A
// missing section thus reads as an empty one, and its counts become 0.
const Json& objectAt(const Json& map, const char* key) {
    static const Json empty = Json::object();
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return empty;
    if (!it->is_object())
        throw FormatException(QStringLiteral("The brief's \"%1\" is not an object").arg(key));
    return *it;
}

int countAt(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    // Stricter than the amounts: a count sent as the text "3" is refused here, whereas amountAt
    // leaves the form to Money::parse.
    if (!it->is_number())
        throw FormatException(QStringLiteral("The brief's \"%1\" is not a number").arg(key));
    const Decimal value = Money::parse(*it).truncate();
    // Keeps the cast to int from overflowing. It raises instead of clamping, so one absurd count
    // costs the whole brief but is not shown as a real figure.
    if (value > Decimal(1'000'000'000) || value < Decimal(-1'000'000'000))
        throw FormatException(QStringLiteral("The brief's \"%1\" is out of range").arg(key));
    return int(value.toInt64());
}

Decimal amountAt(const Json& map, const char* key) {
    return Money::parse(map.value(key, Json()));
}

// Only 1 takes the singular: 1 gives "1 producto", 0 and 3 give "0 productos" and "3 productos".
QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

QCoro::Task<std::optional<Brief>> readBrief(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    // Stands outside the try, so a membership that fails to load reaches the watchers as an error,
    // unlike a failed call for the brief.
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return std::nullopt;
    try {
        const Json answer =
            co_await backend
                ->rpc(QStringLiteral("daily_brief"), Json{{"p_business", sstr(membership->businessId())}})
                .timeout(kBriefLimit);
        // Parsed inside the try, so a malformed answer is logged and ends as no brief too.
        co_return Brief::fromJson(answer);
    } catch (...) {
        // The screen says the brief needs internet; the owner pulls to try again.
        qCInfo(lcNetwork) << "The daily brief could not be read:" << errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

Brief Brief::fromJson(const Json& answer) {
    if (!answer.is_object())
        throw FormatException(QStringLiteral("The brief is not an object"));
    const Json& today = objectAt(answer, "today");
    const Json& receivables = objectAt(answer, "receivables");
    Brief brief;
    brief.sales = countAt(today, "sales");
    brief.revenue = amountAt(today, "revenue");
    brief.cost = amountAt(today, "cost");
    brief.lastWeek = amountAt(answer, "lastweek_revenue");
    brief.risk = countAt(answer, "price_risk");
    brief.out = countAt(answer, "out_of_stock");
    brief.low = countAt(answer, "low_stock");
    brief.owedCount = countAt(receivables, "count");
    brief.owed = amountAt(receivables, "total");
    brief.waste = amountAt(answer, "waste_cost");
    return brief;
}

std::optional<Decimal> Brief::changePercent() const {
    // Keeps the division below from a zero divisor; against a week before without revenue there is
    // no percentage to give.
    if (lastWeek.sign() <= 0)
        return std::nullopt;
    Decimal change = (revenue - lastWeek) / lastWeek;
    // A quotient without an end in decimals is cut to four places before it goes on. 400 against
    // 300 gives 0.3333, then 33.33, rounded to 33.
    if (!change.hasFiniteExpansion())
        change = change.truncate(4);
    return (change * Decimal(100)).round(0);
}

QString Brief::headline() const {
    if (sales == 0)
        return QStringLiteral("Todavía no hay ventas hoy.");
    QString text = QStringLiteral("Hoy llevas ") + Money::cup(revenue) + QStringLiteral(" en ") +
                   QString::number(sales) +
                   (sales == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
    const std::optional<Decimal> change = changePercent();
    // Compares the rounded percentage: a rise of 4.4 becomes 4 and is not mentioned, one of 4.6
    // becomes 5 and is.
    if (change && *change > Decimal(4))
        return text + QStringLiteral(", un ") + change->toString() +
               QStringLiteral(" % más que el mismo día de la semana pasada.");
    // The sign is turned because "menos" already says it: -12 reads "un 12 % menos".
    if (change && *change < Decimal(-4))
        return text + QStringLiteral(", un ") + (-*change).toString() +
               QStringLiteral(" % menos que el mismo día de la semana pasada (aún no termina el día).");
    return text + QLatin1Char('.');
}

Light Brief::light() const {
    // Red needs three of one kind. Two prices at risk together with two products out of stock stay
    // yellow, and low stock, debts or waste alone do not go beyond yellow.
    if (risk > 2 || out > 2)
        return Light::Red;
    if (risk >= 1 || out >= 1 || low >= 1 || owedCount >= 1 || waste.sign() > 0)
        return Light::Yellow;
    return Light::Green;
}

// The order of the blocks is the order of importance, since the list is cut from its end.
QList<BriefAction> Brief::actions() const {
    QList<BriefAction> actions;
    if (risk > 0)
        actions.append({kPriceIcon, QStringLiteral("/mas/precios"),
                        QStringLiteral("Sube el precio de ") + plural(risk, "producto", "productos") +
                            QStringLiteral(": el dólar subió y ya no ganas lo de antes")});
    if (out > 0)
        actions.append({kOutIcon, QStringLiteral("/mas/asistente"),
                        plural(out, "producto agotado", "productos agotados") +
                            QStringLiteral(": repón para no perder ventas")});
    if (low > 0)
        actions.append({kLowIcon, QStringLiteral("/mas/asistente"),
                        plural(low, "producto con poco stock", "productos con poco stock")});
    if (owedCount > 0)
        actions.append({kOwedIcon, QStringLiteral("/mas/por-cobrar"),
                        QStringLiteral("Cobra ") + plural(owedCount, "venta fiada", "ventas fiadas") +
                            QStringLiteral(" (") + Money::cup(owed) + QLatin1Char(')')});
    // With all four kinds present the debts fall out here, though whatsapp() still lists them. A
    // shorter list comes back whole.
    return actions.mid(0, kMaxActions);
}

QString Brief::whatsapp(const QString& shopName) const {
    QStringList lines{QStringLiteral("Tu día en ") + shopName + QStringLiteral(" · ") +
                          spanishLongDay(appClock().now().toLocalTime().date()),
                      headline()};
    // Without sales the headline already says so, and no profit is given.
    if (sales > 0)
        lines << QStringLiteral("• Ganancia estimada: ") + Money::cup(profit());
    if (risk > 0)
        lines << QStringLiteral("• Precios por subir: ") + QString::number(risk);
    // Both kinds share one line: 2 out of stock and 3 low give "Por reponer: 5".
    if (out + low > 0)
        lines << QStringLiteral("• Por reponer: ") + QString::number(out + low);
    // The number of debts decides whether the line appears, but the line gives the amount.
    if (owedCount > 0)
        lines << QStringLiteral("• Por cobrar: ") + Money::cup(owed);
    if (waste.sign() > 0)
        lines << QStringLiteral("• Merma de hoy: ") + Money::cup(waste);
    return lines.join(QLatin1Char('\n'));
}

// Dropped when nothing watches it, so opening the brief again asks the server again.
const FutureProvider<std::optional<Brief>> briefProvider{"dailyBrief", readBrief, Lifetime::autoDispose};

} // namespace verallo
