/*
 * Changes sales already recorded in the test backend's JSON tables and fills those tables with
 * past sales. Cancelling and returning both start from completedSale, collect the sale's rows with
 * linesOf and send units to stock through putBack. They share each line's "returned_quantity": a
 * return raises it and a cancellation subtracts it, so a unit that came back once is not put in
 * stock again. Both check their input before the first write, because nothing here takes a write
 * back when a later step throws. The demo history goes another way: seedDemoSalesHistory builds
 * RecordedSale values and addRecordedSale turns each into rows.
 */
#include "support/backend/sale_change_procedures.h"

#include "core/json/json_decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>

#include <map>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

// The sale "p_sale_id" of the business, which must stand: neither cancelled nor undone.
Json& completedSale(const Json& params, const RequestContext& context) {
    // The result refers to the stored row, so what the callers write to it lands in "sales"
    // directly.
    Json* sale = findSale(context.backend, text(params, "p_business"), "id", text(params, "p_sale_id"));
    if (!sale)
        throw RpcError::business(QStringLiteral("SALE_NOT_FOUND"));
    // This is also what stops a second cancellation, since the first one leaves "cancelled" in the
    // row. A row without a status is refused too, as a missing value is not "completed".
    if ((*sale)["status"] != "completed")
        throw RpcError::business(QStringLiteral("SALE_NOT_COMPLETED"));
    return *sale;
}

// The pointers lead into the array of "sale_items" itself, so writing through them changes the
// table. They hold only while no row is added to or erased from that table; appending to other
// tables does not disturb them.
std::vector<Json*> linesOf(TestBackend& backend, const Json& sale) {
    std::vector<Json*> lines;
    for (Json& line : backend.table(QStringLiteral("sale_items")))
        if (line.value("sale_id", Json()) == sale["id"])
            lines.push_back(&line);
    return lines;
}

// Units sold less units already returned: 5 sold and 2 returned leave 3. A field the row lacks
// counts as 0.
Decimal leftOn(const Json& line) {
    return decimalFromJson(line.value("quantity", Json(0))) -
           decimalFromJson(line.value("returned_quantity", Json(0)));
}

// Returns units to the product's stock, or does nothing when there is no product to give them to.
// The callers do not hear of it, so the cancellation or return goes ahead for such a line all the
// same.
void putBack(TestBackend& backend, const Json& sale, const Json& line, const Decimal& quantity,
             const char* reason) {
    const Json productId = line.value("product_id", Json());
    // A line sold without a product carries null here, as addRecordedSale writes it, and has no
    // stock to correct.
    if (!productId.is_string())
        return;
    if (Json* product = productRow(backend, qstr(sale["business_id"].get<std::string>()),
                                   qstr(productId.get<std::string>())))
        moveStock(backend, *product, quantity, reason, qstr(sale["id"].get<std::string>()));
}

// The reason is trimmed before the test, so spaces alone do not count as one. It is tested before
// the loop because the stock movements cannot be undone from here.
Json cancelSale(const Json& params, const RequestContext& context) {
    Json& sale = completedSale(params, context);
    const QString reason = text(params, "p_reason").trimmed();
    if (reason.isEmpty())
        throw RpcError::business(QStringLiteral("NOTES_REQUIRED"));
    // Of a line of 5 with 2 returned, 3 go back. A line returned in full is skipped, which avoids
    // a movement of zero units. "returned_quantity" stays as it was, so the row still tells what
    // came back before the cancellation.
    for (Json* line : linesOf(context.backend, sale)) {
        const Decimal left = leftOn(*line);
        if (left > Decimal(0))
            putBack(context.backend, sale, *line, left, "sale_cancel");
    }
    sale["status"] = "cancelled";
    sale["cancel_reason"] = sstr(reason);
    sale["cancelled_by"] = sstr(context.userId);
    sale["cancelled_at"] = nowIso(context.backend);
    return Json{{"sale_id", sale["id"]}, {"status", "cancelled"}};
}

// Works in two passes over the request: the first adds up what is wanted per line and may throw,
// the second writes. Keep every new check in the first pass, or a refused return could leave some
// lines changed.
Json registerReturn(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    Json& sale = completedSale(params, context);
    const Json items = params.value("p_items", Json());
    if (!items.is_array() || items.empty())
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    const std::vector<Json*> lines = linesOf(backend, sale);
    // Checked whole before anything changes; two entries for one line count together.
    std::map<Json*, Decimal> wanted;
    for (const Json& item : items) {
        if (!item.is_object())
            throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
        // An entry without "sale_item_id" gives null here, which equals no line's id and so ends
        // as SALE_ITEM_NOT_FOUND. Only this sale's lines are searched, so the id of another sale's
        // line ends the same way.
        const Json id = item.value("sale_item_id", Json());
        Json* line = nullptr;
        for (Json* candidate : lines)
            if ((*candidate)["id"] == id)
                line = candidate;
        if (!line)
            throw RpcError::business(QStringLiteral("SALE_ITEM_NOT_FOUND"));
        const Decimal quantity = positiveQuantity(item);
        wanted[line] += quantity;
        // The running sum is compared, not the single entry. With 3 units left, two entries of 2
        // for the same line pass at 2 and fail at 4.
        if (wanted[line] > leftOn(*line))
            throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    }
    // The map has one entry per line, so a line named twice in the request gets one update and one
    // call to putBack with the whole sum. The earlier returns are kept: 1 returned before and 2
    // now make 3.
    for (const auto& [line, quantity] : wanted) {
        (*line)["returned_quantity"] =
            number(decimalFromJson(line->value("returned_quantity", Json(0))) + quantity);
        putBack(backend, sale, *line, quantity, "return");
    }
    // The return keeps "items" as the caller sent them, with repeated entries not merged. Notes
    // that are not a string are stored as null.
    const std::string id = newId();
    const Json notes = params.value("p_notes", Json());
    backend.table(QStringLiteral("sale_returns"))
        .push_back(Json{{"id", id},
                        {"business_id", sale["business_id"]},
                        {"sale_id", sale["id"]},
                        {"items", items},
                        {"notes", notes.is_string() ? notes : Json()},
                        {"idempotency_key", sstr(text(params, "p_idempotency_key"))},
                        {"created_by", sstr(context.userId)},
                        {"created_at", nowIso(backend)}});
    return Json{{"return_id", id}, {"sale_id", sale["id"]}};
}

} // namespace

void installSaleChangeProcedures(TestBackend& backend) {
    // The tables exist on the server before any sale does.
    for (const char* table : {"sales", "sale_items", "sale_returns", "profiles"})
        backend.table(QLatin1String(table));
    KeyStore keys;
    // The handlers do not look at the caller's role themselves; the Access::Admin given here is
    // what reserves them for administrators.
    backend.registerProcedure(QStringLiteral("cancel_sale"),
                              ProcedureParams{{"p_business", "p_sale_id", "p_reason"}}, cancelSale,
                              Access::Admin);
    // Only the return is wrapped by the key store. A repeated cancellation is already stopped by
    // the sale's status, but a repeated return would count as a new one while units are left.
    backend.registerProcedure(
        QStringLiteral("register_return"),
        ProcedureParams{{"p_business", "p_sale_id", "p_items", "p_idempotency_key"}, {"p_notes"}},
        keys.wrap(QStringLiteral("register_return"), "p_idempotency_key", registerReturn), Access::Admin);
}

// Replaces the name of an existing profile or adds a row, so repeated calls for one user do not
// pile up rows. Readers that take the first match by id rely on that.
void setProfile(TestBackend& backend, const QString& userId, const Json& fullName) {
    Json& profiles = backend.table(QStringLiteral("profiles"));
    for (Json& profile : profiles)
        if (profile.value("id", Json()) == sstr(userId)) {
            profile["full_name"] = fullName;
            return;
        }
    profiles.push_back(Json{{"id", sstr(userId)}, {"full_name", fullName}});
}

// Fills in what the caller left out and derives the totals. The returned row is a copy: changing
// it does not change the table.
Json addRecordedSale(TestBackend& backend, const RecordedSale& sale) {
    const std::string saleId = sale.id.isEmpty() ? newId() : sstr(sale.id);
    Decimal subtotal = 0;
    Json& items = backend.table(QStringLiteral("sale_items"));
    for (const RecordedSale::Line& line : sale.lines) {
        // Each line is rounded before it is added, so the subtotal equals the sum of the stored
        // line totals. Two lines of 1.25 at 3.33 come to 4.16 each and 8.32 together, not 8.325.
        // Returned units do not lower the line's total.
        const Decimal total = (line.quantity * line.unitPrice).round(2);
        subtotal += total;
        items.push_back(Json{{"id", newId()},
                             {"sale_id", saleId},
                             {"business_id", sstr(sale.businessId)},
                             {"product_id", line.productId.isEmpty() ? Json() : Json(sstr(line.productId))},
                             {"product_name_snapshot", sstr(line.name)},
                             {"quantity", number(line.quantity)},
                             {"returned_quantity", number(line.returned)},
                             {"unit_price_cup_snapshot", number(line.unitPrice)},
                             {"discount_cup", 0},
                             {"line_total_cup", number(total)}});
    }
    // The delivery fee is not part of the total; it stays in its own column. A subtotal of 500
    // with a discount of 50 and a fee of 150 gives 450.
    const Decimal total = subtotal - sale.discount;
    // A rate of zero is treated as no rate, which keeps the division below from dividing by zero.
    // The dollar total, the rate and its source are then all null. With a rate of 410, a total of
    // 820 gives 2 dollars.
    const bool rated = sale.rate && *sale.rate > Decimal(0);
    Json row{{"id", saleId},
             {"business_id", sstr(sale.businessId)},
             {"sale_number", sale.number},
             {"idempotency_key", newId()},
             {"sold_by", sstr(sale.soldBy)},
             {"origin", sale.offline ? "offline" : "online"},
             {"sold_at", sstr(sale.soldAt.toUTC().toString(Qt::ISODateWithMs))},
             {"created_at", sstr(sale.soldAt.toUTC().toString(Qt::ISODateWithMs))},
             {"subtotal_cup", number(subtotal)},
             {"discount_cup", number(sale.discount)},
             {"delivery_fee_cup", sale.deliveryFee ? number(*sale.deliveryFee) : Json()},
             {"total_cup", number(total)},
             {"total_usd", rated ? number((total / *sale.rate).round(2)) : Json()},
             {"exchange_rate_value", rated ? number(*sale.rate) : Json()},
             {"exchange_rate_source", rated ? Json(sale.manualRate ? "manual" : "eltoque") : Json()},
             {"payment_method", sstr(sale.paymentMethod)},
             {"payment_status", sale.pendingPayment ? "pending" : "paid"},
             {"notes", sale.notes.isEmpty() ? Json() : Json(sstr(sale.notes))},
             {"customer_id", nullptr},
             {"collected_by", nullptr},
             {"collected_at", nullptr},
             {"status", sale.cancelled ? "cancelled" : "completed"}};
    backend.table(QStringLiteral("sales")).push_back(row);
    return row;
}

// Sellers and profiles are written first, then the sales. Without an active product in the shop it
// ends after the first part.
void seedDemoSalesHistory(TestBackend& backend, const DemoShop& shop, const QDateTime& now, int days) {
    struct Member {
        QString id;
        const char* name;
    };
    std::vector<Member> members{{shop.userId, "Ana Pérez"}};
    for (const auto& [email, name] : {std::pair{"luis@verallo.test", "Luis Martínez"},
                                      std::pair{"yudith@verallo.test", "Yudith Cabrera"}}) {
        const QString id = backend.addUser(QLatin1String(email), QString(), Json{{"full_name", name}});
        addMember(backend, shop.businessId, id, "seller");
        members.push_back({id, name});
    }
    for (const Member& member : members)
        setProfile(backend, member.id, member.name);

    struct Item {
        QString id;
        QString name;
        Decimal price;
        bool fraction;
    };
    std::vector<Item> catalogue;
    // A product without "is_active" counts as active, and one without "allows_fraction" is sold in
    // whole units.
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(shop.businessId) && product.value("is_active", true))
            catalogue.push_back(
                {qstr(product["id"].get<std::string>()), qstr(product["name"].get<std::string>()),
                 decimalFromJson(product["price_cup"]), product.value("allows_fraction", false)});
    if (catalogue.empty())
        return;

    // Fixed seed: every start of the dev backend shows the same history.
    QRandomGenerator random(20261208);
    // Opening hours and the current day are those of Havana; each moment is turned into UTC before
    // it is compared or stored.
    const QTimeZone havana("America/Havana");
    const QDate today = now.toTimeZone(havana).date();
    // The repeated entries are weights: a draw gives cash in pesos three times in five.
    const char* const methods[] = {"cup_cash", "cup_cash", "cup_cash", "cup_transfer", "usd_cash"};
    const char* const notes[] = {"Pagó con billete de 1000", "Cliente de la esquina", "Lleva para la fiesta"};
    // The shop's numbering goes on after the sales it has already (its customers' credit sales).
    int before = 0;
    for (const Json& sale : backend.table(QStringLiteral("sales")))
        if (sale.value("business_id", Json()) == sstr(shop.businessId))
            before = std::max(before, sale.value("sale_number", 0));
    // Counts the seeded sales alone, so the special cases below fall on the same sales whatever
    // the shop had before. With 3 earlier sales, the seventh seeded one is cancelled and bears
    // number 10.
    int number = 0;
    // Both ends are included, so 12 days back gives 13 dates, today being the last. The draws
    // inside share one sequence: adding, dropping or moving one changes everything generated after
    // it.
    for (int back = days; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // Gives 4 to 9 sales a day, at times from 9:00 up to just before 19:00.
        const int count = 4 + int(random.bounded(6));
        QList<QTime> times;
        for (int i = 0; i < count; ++i)
            times << QTime(9, 0).addSecs(int(random.bounded(10 * 3600)));
        std::sort(times.begin(), times.end());
        for (const QTime& time : times) {
            const QDateTime soldAt = QDateTime(day, time, havana).toUTC();
            // The times are sorted, so the first one still to come ends the day. This can only
            // happen today, the last day of the loop, so no later day's draws are shifted.
            if (soldAt > now)
                break;
            RecordedSale sale;
            sale.businessId = shop.businessId;
            sale.number = before + ++number;
            sale.soldAt = soldAt;
            sale.soldBy = members[random.bounded(quint32(members.size()))].id;
            const int lineCount = 1 + int(random.bounded(3));
            for (int i = 0; i < lineCount; ++i) {
                const Item& item = catalogue[random.bounded(quint32(catalogue.size()))];
                // Products sold by fraction get 0.5 or 1.5, the others 1 to 4 units. The same
                // product can be drawn for two lines of one sale.
                const Decimal quantity = item.fraction ? Decimal::parse(random.bounded(2) ? "1.5" : "0.5")
                                                       : Decimal(1 + int(random.bounded(4)));
                sale.lines.append({item.name, quantity, item.price, 0, item.id});
            }
            sale.paymentMethod = QLatin1String(methods[random.bounded(5)]);
            // A sale paid in dollars always had its rate; others had one when the shop had set it.
            const bool rated = random.bounded(3) != 0 || sale.paymentMethod == QLatin1String("usd_cash");
            if (rated)
                sale.rate = Decimal(random.bounded(2) ? 410 : 405);
            // Drawn for unrated sales too; addRecordedSale ignores it when there is no rate.
            sale.manualRate = random.bounded(6) == 0;
            sale.pendingPayment = random.bounded(9) == 0;
            if (random.bounded(7) == 0)
                sale.notes = QString::fromUtf8(notes[random.bounded(3)]);
            // One of each of the rarer cases, spread over the days.
            sale.cancelled = number == 7;
            // True for sales 5, 16, 27 and so on.
            sale.offline = number % 11 == 5;
            // One unit comes back, or the whole line when it holds less: 1.5 sold gives 1
            // returned, 0.5 gives 0.5. The returned quantity therefore never exceeds the sold one.
            if (number == 12) {
                RecordedSale::Line& first = sale.lines.first();
                first.returned = first.quantity > Decimal(1) ? Decimal(1) : first.quantity;
            }
            if (number == 9) {
                sale.deliveryFee = Decimal(150);
                sale.notes = QStringLiteral("Entregar en calle 23 entre L y M");
            }
            addRecordedSale(backend, sale);
        }
    }
}

} // namespace verallo
