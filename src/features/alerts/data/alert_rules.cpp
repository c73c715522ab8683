/*
 * Turns snapshots of business data into notices, or into nothing when a rule's condition does not
 * hold. The rules keep nothing between calls and do not read the clock: a caller hands in the time
 * where it matters. The rate and team rules also compare with text stored earlier and give back
 * what the caller has to store next. A rule returns its notice on each call while its condition
 * holds, so telling a repeat from a new one is left to the dedupe key or object that travels with
 * the notice.
 */
#include "features/alerts/data/alert_rules.h"

#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "features/dashboard/dashboard_services.h"
#include "features/products/data/product.h"
#include "features/products/data/product_labels.h"
#include "features/sales/data/receivables.h"
#include "features/shifts/data/shift_info.h"
#include "features/updates/data/release_feed.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace verallo {

namespace {

constexpr qint64 kWeekSeconds = 7 * 86'400;
constexpr qint64 kStuckSeconds = 7'200;
constexpr qint64 kShiftTooLongSeconds = 12 * 3'600;
constexpr int kStuckAttempts = 5;
constexpr int kSummaryHour = 20;

// A missing field and a JSON null both come back as an empty string, so callers need one isEmpty
// test for both.
QString fieldText(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return {};
    return jsonText(*found);
}

} // namespace

std::optional<AlertNotice> realtimeAlert(const RealtimeEvent& event, const QString& userId,
                                         qint64 nowMicros) {
    if (event.type != QLatin1String("alert") || !event.table)
        return std::nullopt;
    // An event without a row becomes a JSON null. A catalogue order still gives a notice then,
    // since its text needs no field, while a sale is dropped by the is_object test further down.
    const Json row = event.row.value_or(Json());
    if (*event.table == QLatin1String("catalog_orders")) {
        QString object = row.is_object() ? fieldText(row, "id") : QString();
        // Without an id the time in microseconds takes its place, so two such orders get different
        // objects instead of sharing an empty one.
        if (object.isEmpty())
            object = QString::number(nowMicros);
        return AlertNotice{NoticeType::Order, QStringLiteral("Nuevo pedido del catálogo"),
                           QStringLiteral("Un cliente hizo un pedido. Confírmalo en Pedidos."), std::nullopt,
                           object};
    }
    if (*event.table != QLatin1String("sales") || !row.is_object())
        return std::nullopt;
    // A row without `sold_by` reads as empty text, which differs from any real user id, so that
    // sale is treated as someone else's.
    if (fieldText(row, "sold_by") == userId || fieldText(row, "status") != QLatin1String("completed"))
        return std::nullopt;
    const QString number = fieldText(row, "sale_number");
    QString object = fieldText(row, "id");
    // The sale number identifies the sale when the row has no id.
    if (object.isEmpty())
        object = number;
    return AlertNotice{NoticeType::Sale, QStringLiteral("Nueva venta de un vendedor"),
                       QStringLiteral("Venta N.º ") + number + QStringLiteral(" por ") +
                           Money::cup(Money::parse(row.value("total_cup", Json()))),
                       std::nullopt, object};
}

QList<AlertNotice> productAlerts(const QList<Product>& previous, const QList<Product>& next, qint64 nowMs) {
    QList<AlertNotice> raised;
    if (previous.isEmpty())
        return raised;
    // The hash holds pointers into `previous`, which stays unchanged during the call. They must
    // not be kept after it returns.
    QHash<QString, const Product*> before;
    for (const Product& product : previous)
        before.insert(product.id(), &product);
    // Whole minutes since the epoch: 119,999 ms is minute 1 and 120,000 ms is minute 2. The minute
    // is part of the stock-out key, so a product that runs out twice within one minute gives the
    // same key, and a later time gives a new one.
    const qint64 minute = nowMs / 60'000;
    for (const Product& product : next) {
        const Product* old = before.value(product.id());
        // A product absent from the old list has no former stock to compare with, so one that is
        // created with no stock raises nothing.
        if (!old || !product.row().isActive)
            continue;
        const Decimal available = product.availableStock();
        const Decimal was = old->availableStock();
        // Only the crossing counts: going from 3 to 0 raises the notice, going from 0 to -1 does
        // not, because the stock was already gone.
        if (available.sign() <= 0 && was.sign() > 0) {
            raised << AlertNotice{NoticeType::StockOut, QStringLiteral("Producto agotado"),
                                  product.name() + QStringLiteral(" se agotó."),
                                  QStringLiteral("stockOut:%1:%2").arg(product.id()).arg(minute),
                                  product.id()};
            // Skips the low-stock test, so one fall from 3 to 0 does not give two notices.
            continue;
        }
        // The product must have become low in this very step and its stock must have fallen, so a
        // product that turns low with unchanged stock stays quiet. The test on `was` leaves out a
        // product already at 0 that drops further, for example to -2.
        if (product.isLow() && !old->isLow() && was.sign() > 0 && available < was)
            raised << AlertNotice{NoticeType::StockLow, QStringLiteral("Stock bajo"),
                                  product.name() + QStringLiteral(": quedan ") + Money::qty(available) +
                                      QLatin1Char(' ') + unitLabel(product.row().unit, available) +
                                      QLatin1Char('.'),
                                  std::nullopt, product.id()};
    }
    return raised;
}

std::optional<AlertNotice> receivableAlert(const QList<Receivable>& sales, const QDateTime& now) {
    int count = 0;
    Decimal sum;
    for (const Receivable& sale : sales) {
        // The limit is inclusive: a sale exactly 604,800 seconds old counts, one a second younger
        // does not. A sale without a date has no age and is left out of both the count and the
        // sum.
        if (!sale.soldAt || sale.soldAt->secsTo(now) < kWeekSeconds)
            continue;
        ++count;
        sum += sale.total;
    }
    if (count == 0)
        return std::nullopt;
    const QString body = count == 1 ? QStringLiteral("1 fiado lleva más de una semana sin cobrarse (") +
                                          Money::cup(sum) + QStringLiteral(").")
                                    : QString::number(count) +
                                          QStringLiteral(" fiados llevan más de una semana sin cobrarse (") +
                                          Money::cup(sum) + QStringLiteral(").");
    // The notice speaks of the whole group of sales, so it names no single object.
    return AlertNotice{NoticeType::Receivable, QStringLiteral("Fiados por cobrar"), body, std::nullopt, {}};
}

RateCheck rateAlert(const Decimal& rate, const std::optional<QString>& storedReference) {
    std::optional<Decimal> reference;
    // Text that cannot be parsed leaves `reference` empty, the same as no stored text at all.
    if (storedReference)
        reference = Decimal::tryParse(storedReference->trimmed());
    // The first rate becomes the reference without a notice, as there is nothing to compare it
    // with. This also keeps a zero out of the division below.
    if (!reference || reference->sign() <= 0)
        return RateCheck{rate, std::nullopt};
    // The change in percent of the reference, whatever its direction. With a reference of 400, a
    // rate of 420 gives 20 / 400 * 100 = 5 and raises the notice; 419 gives 4.75 and does not.
    const Decimal change = (rate - *reference).abs() / *reference * Decimal(100);
    // An empty result tells the caller to keep the old reference, so small moves add up: from 400
    // to 410 nothing happens, and a later 420 is still measured against 400 and reaches 5 %.
    // Storing every rate would hide such a slow climb.
    if (change < Decimal(5))
        return RateCheck{};
    // The rates cannot be equal here, since the change is at least 5 %, so two titles are enough.
    const QString title =
        rate > *reference ? QStringLiteral("El dólar subió") : QStringLiteral("El dólar bajó");
    return RateCheck{rate, AlertNotice{NoticeType::Rate,
                                       title,
                                       QStringLiteral("Ahora está a ") + Money::cup(rate) +
                                           QStringLiteral(" (antes ") + Money::cup(*reference) +
                                           QStringLiteral(", ") + change.toFixed(1) +
                                           QStringLiteral(" % de cambio). Revisa tus precios."),
                                       std::nullopt,
                                       {}}};
}

std::optional<AlertNotice> goalAlert(const std::optional<TodaySummary>& today,
                                     const std::optional<Decimal>& average) {
    if (!today)
        return std::nullopt;
    const std::optional<int> percent = dayGoalPercent(today->total, average);
    // The percent is a whole number, so the notice starts at 100. No percent at all, as opposed to
    // a low one, also means no notice.
    if (!percent || *percent <= 99)
        return std::nullopt;
    return AlertNotice{NoticeType::Goal,
                       QStringLiteral("Meta del día lograda"),
                       QStringLiteral("Ya vendiste lo de un día normal: ") + Money::cup(today->total) +
                           QLatin1Char('.'),
                       std::nullopt,
                       {}};
}

int persistentSyncFailures(const QList<OutboxOp>& ops, const QDateTime& now) {
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&now](const OutboxOp& op) {
        if (op.status == OutboxStatus::Synced)
            return false;
        // A failed operation counts at once, whatever its age. One in another state needs both
        // conditions: 9 attempts on an operation made an hour ago do not count yet, and neither do
        // 2 attempts on one made yesterday.
        return op.status == OutboxStatus::Failed ||
               (op.attempts >= kStuckAttempts && op.createdAt.secsTo(now) > kStuckSeconds);
    }));
}

std::optional<AlertNotice> syncAlert(const QList<OutboxOp>& ops, const QDateTime& now) {
    const int count = persistentSyncFailures(ops, now);
    if (count == 0)
        return std::nullopt;
    const QString body =
        count == 1 ? QStringLiteral("1 operación no logra llegar al servidor. Sigue guardada en el teléfono; "
                                    "revisa la conexión.")
                   : QString::number(count) +
                         QStringLiteral(" operaciones no logran llegar al servidor. Siguen guardadas en el "
                                        "teléfono; revisa la conexión.");
    return AlertNotice{NoticeType::Sync, QStringLiteral("Datos sin enviar"), body, std::nullopt, {}};
}

std::optional<AlertNotice> shiftAlert(const std::optional<ShiftInfo>& shift, const QDateTime& now) {
    // Without a valid start there is no age to measure and no hour to show in the text.
    if (!shift || !shift->startedAt.isValid())
        return std::nullopt;
    const QDateTime started = shift->startedAt.toLocalTime();
    const QDateTime local = now.toLocalTime();
    // Either test is enough. A shift opened at 22:00 is reported at 01:00, after 3 hours, because
    // the day changed; one opened at 07:00 is still fine at 19:00 and is reported from the next
    // second on. A shift from the same day number of an earlier month is caught by its hours.
    if (started.secsTo(local) <= kShiftTooLongSeconds && started.date().day() == local.date().day())
        return std::nullopt;
    return AlertNotice{NoticeType::Shift, QStringLiteral("Turno sin cerrar"),
                       QStringLiteral("Tu turno abierto a las ") + started.toString(QStringLiteral("HH:mm")) +
                           QStringLiteral(" sigue en marcha. Ciérralo para cuadrar la caja."),
                       std::nullopt, shift->id};
}

std::optional<AlertNotice> updateAlert(const std::optional<AppUpdate>& update) {
    if (!update)
        return std::nullopt;
    // The key uses the build number, so the same build gives the same key at each check and a
    // later build gives a new one. The version is only shown.
    return AlertNotice{NoticeType::Update,
                       QStringLiteral("Versión nueva disponible"),
                       QStringLiteral("Verallo ") + update->version +
                           QStringLiteral(" ya se puede instalar. Búscala en Configuración, Novedades y "
                                          "actualizaciones."),
                       QStringLiteral("update:") + QString::number(update->buildNumber),
                       {}};
}

std::optional<AlertNotice> summaryAlert(const std::optional<TodaySummary>& today, const QDateTime& now) {
    // The hour runs from 0 to 23, so the summary is possible from 20:00 until midnight, local
    // time. A day without sales gives none.
    if (!today || today->count <= 0 || now.toLocalTime().time().hour() < kSummaryHour)
        return std::nullopt;
    return AlertNotice{NoticeType::Summary,
                       QStringLiteral("Resumen del día"),
                       QStringLiteral("Hoy vendiste ") + Money::cup(today->total) + QStringLiteral(" en ") +
                           QString::number(today->count) +
                           (today->count == 1 ? QStringLiteral(" venta.") : QStringLiteral(" ventas.")),
                       std::nullopt,
                       {}};
}

MemberCheck memberChanges(const Json& rows, const QString& userId, const std::optional<QString>& stored) {
    MemberCheck check;
    if (rows.is_array())
        for (const Json& row : rows) {
            // Only a JSON true counts as active; a missing field, a null or the text "true" leaves
            // the member out.
            if (!row.is_object() || row.value("is_active", Json()) != Json(true))
                continue;
            const QString id = fieldText(row, "user_id");
            if (!id.isEmpty() && id != userId && !check.current.contains(id))
                check.current << id;
        }
    // A fixed order makes the stored list the same whatever order the rows came in.
    std::sort(check.current.begin(), check.current.end());
    // On a first check `current` is already filled, so the caller can store it as the base for the
    // next one.
    if (!stored || stored->isEmpty())
        return check;
    // The last argument turns off parse exceptions: broken text gives a value that is not an array
    // and is handled as a first check.
    const Json before = Json::parse(sstr(*stored), nullptr, false);
    if (!before.is_array())
        return check;
    QSet<QString> known;
    for (const Json& id : before)
        known.insert(jsonText(id));
    // The comparison is with the last stored list only, so a member who left, was dropped from
    // that list and then came back counts as a newcomer again.
    for (const QString& id : check.current)
        if (!known.contains(id))
            check.newcomers << id;
    return check;
}

// A missing name and one made of spaces both lead to the general wording. The member id as the
// object keeps two unnamed newcomers apart.
AlertNotice inviteAlert(const QString& memberId, const std::optional<QString>& name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    return AlertNotice{NoticeType::Invite, QStringLiteral("Invitación aceptada"),
                       trimmed.isEmpty() ? QStringLiteral("Una persona nueva se unió a tu equipo.")
                                         : trimmed + QStringLiteral(" se unió a tu equipo."),
                       std::nullopt, memberId};
}

} // namespace verallo
