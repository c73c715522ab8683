/*
 * Turns one order row, as JSON, into the finished texts of its card. `OrderView::of` reads the row
 * from top to bottom and leaves the delivery box, the amounts and the date to the helpers above
 * it. The code and the status are filled first because the title and the status word are built
 * from them. No state is kept between rows, so the same row can be converted again after every
 * read of the list.
 */
#include "features/orders/data/order_view.h"

#include "app/notifications/text_share_sheet.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/server_time.h"
#include "core/time/spanish_dates.h"

namespace verallo {

namespace {

// A delivery field counts only when there is something in it once trimmed; it is shown trimmed.
std::optional<QString> presentField(const Json& order, const char* key) {
    std::optional<QString> text = jsonTextField(order, key);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The lookup sits inside the `try` with the parse, so whatever either throws ends as a logged 0
// and the rest of the card is still built.
Decimal amountOf(const Json& object, const char* key) {
    try {
        return Money::parse(object.value(key, Json()));
    } catch (...) {
        qCWarning(lcApp) << "An order amount does not read; it counts as 0:"
                         << errorLogText(std::current_exception());
        return Decimal(0);
    }
}

// Tells "no amount" from 0: an absent or null key gives none, while a value that is there but does
// not parse gives 0 through `amountOf`.
std::optional<Decimal> optionalAmount(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return amountOf(object, key);
}

// Only the exact text "delivery" means home delivery; another method is shown as a pick-up. Place
// and address are read for home delivery alone, receiver and phone for both.
DeliveryView deliveryOf(const Json& order, const QString& method) {
    DeliveryView view;
    view.home = method == QLatin1String("delivery");
    view.title = view.home ? QStringLiteral("Entrega a domicilio") : QStringLiteral("Recoge en el local");
    if (view.home) {
        QStringList place;
        // Joining only the parts present avoids a stray separator: a province without a
        // municipality shows just the province.
        for (const char* key : {"province", "municipality"})
            if (const std::optional<QString> part = presentField(order, key))
                place << *part;
        if (!place.isEmpty())
            view.place = place.join(QStringLiteral(" · "));
        view.address = presentField(order, "address");
    }
    if (const std::optional<QString> receiver = presentField(order, "receiver_name"))
        view.receiver = QStringLiteral("Recibe: ") + *receiver;
    if (const std::optional<QString> phone = presentField(order, "phone")) {
        view.phone = QStringLiteral("WhatsApp: ") + *phone;
        view.chat = whatsAppChat(*phone);
    }
    return view;
}

QString createdText(const Json& order) {
    const std::optional<QDateTime> created = parseServerTime(order.value("created_at", Json()));
    if (!created)
        return QStringLiteral("Por WhatsApp");
    // Day and hour are both taken after the change to local time, so they agree: 02:30 UTC seen at
    // UTC-4 reads 22:30 of the day before.
    const QDateTime local = created->toLocalTime();
    return QStringLiteral("Por WhatsApp · ") + spanishShortDay(local.date()) + QStringLiteral(" · ") +
           local.toString(QStringLiteral("HH:mm"));
}

} // namespace

OrderView OrderView::of(const Json& order) {
    OrderView view;
    // `value` throws on JSON that is not an object, so such a row gives an empty view, whose empty
    // status is not pending either.
    if (!order.is_object())
        return view;
    // Kept as JSON, not text, because `orderStatusNow` finds the order by comparing this value
    // with the ids of the rows.
    view.id = order.value("id", Json());
    view.key = jsonText(view.id);
    if (const Json code = order.value("code", Json()); !code.is_null())
        view.code = jsonText(code);
    view.status = jsonTextField(order, "status").value_or(QString());
    const QString name = jsonTextField(order, "customer_name").value_or(QString()).trimmed();
    view.title =
        name.isEmpty() ? QStringLiteral("Pedido ") + view.code : name + QStringLiteral(" · ") + view.code;
    view.caption = createdText(order);
    // A status that is neither confirmed nor pending, even a missing one, gets the word
    // "Cancelado"; `status` itself keeps the text received, and that is what the filters compare.
    if (view.status == order_status::confirmed)
        view.statusWord = QStringLiteral("Confirmado");
    else if (!view.isPending())
        view.statusWord = QStringLiteral("Cancelado");

    const std::optional<QString> method = jsonTextField(order, "delivery_method");
    if (method)
        view.delivery = deliveryOf(order, *method);

    if (const Json items = order.value("items", Json()); items.is_array())
        for (const Json& item : items) {
            if (!item.is_object())
                continue;
            const QString name = jsonTextField(item, "name").value_or(QString());
            view.items.append(
                OrderItemView{Money::qty(amountOf(item, "quantity")) + QStringLiteral(" × ") + name,
                              Money::cup(amountOf(item, "line_total_cup"))});
        }

    const std::optional<Decimal> fee = optionalAmount(order, "delivery_fee_cup");
    // An absent method or fee fails this test, and so does a fee that did not parse, as it counts
    // as 0. The two amounts are therefore set together or not at all.
    if (method == QStringLiteral("delivery") && fee && *fee > Decimal(0)) {
        view.productsAmount = Money::cup(amountOf(order, "subtotal_cup"));
        view.feeAmount = Money::cup(*fee);
    }
    // The total is the one the row carries; it is not added up from the items or from subtotal and
    // fee.
    const Decimal total = amountOf(order, "total_cup");
    view.total = Money::cup(total);
    if (const std::optional<Decimal> usd = Money::cupToUsd(total, optionalAmount(order, "usd_rate")))
        view.usdLine = QStringLiteral("≈ ") + Money::usd(*usd) + QStringLiteral(" (referencial)");
    if (const std::optional<QString> note = jsonTextField(order, "note"); note && !note->isEmpty())
        view.note = QStringLiteral("Nota del cliente: ") + *note;
    return view;
}

} // namespace verallo
