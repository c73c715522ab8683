/*
 * Turns loose JSON parameters into checked values, and reads and changes rows of the backend's
 * tables for the procedures built on it. Input that fails a check leaves as an RpcError, so a
 * procedure that checks first and writes afterwards keeps its tables as they were on a refusal.
 * The role checks pass "p_business" to the backend's requireRole, and the row finders return
 * pointers into the table itself, so a write through one changes the stored data. settingSwitch
 * and KeyStore::wrap instead build a procedure, a closure that runs its checks on each call.
 */
#include "support/backend/procedure_support.h"

#include "core/json/json_decimal.h"

#include <QUuid>

#include <algorithm>

namespace verallo::procedures {

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

QString text(const Json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// The limit applies after trimming: 40 characters with spaces around them still pass a `max` of
// 40. Text of spaces alone is stored as null, the same as a parameter that was not sent.
Json optionalText(const Json& params, const char* key, int max, const char* code) {
    const Json value = params.value(key, Json());
    if (value.is_null())
        return nullptr;
    if (!value.is_string())
        throw RpcError::business(QLatin1String(code));
    const QString trimmed = qstr(value.get<std::string>()).trimmed();
    if (trimmed.size() > max)
        throw RpcError::business(QLatin1String(code));
    return trimmed.isEmpty() ? Json(nullptr) : Json(sstr(trimmed));
}

std::string nowIso(const TestBackend& backend) {
    return sstr(backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
}

// The decimal is printed and the text parsed again, which gives a JSON number and not a string.
Json number(const Decimal& value) {
    return Json::parse(value.toString().toStdString());
}

Decimal decimalParam(const Json& params, const char* key) {
    auto it = params.find(key);
    // Null has to be refused before the conversion, because decimalFromJson reads it as 0 and a
    // quantity left out would pass for a real one.
    if (it == params.end() || it->is_null())
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    try {
        return decimalFromJson(*it);
    } catch (const std::exception&) {
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    }
}

QString requireMember(const Json& params, const RequestContext& context) {
    return context.backend.requireRole(text(params, "p_business"), context.userId, Access::Member);
}

void requireAdmin(const Json& params, const RequestContext& context) {
    context.backend.requireRole(text(params, "p_business"), context.userId, Access::Admin);
}

// Only JSON true counts: an unknown business, settings that are not an object, the text "true" and
// the number 1 all read as off.
bool settingOn(TestBackend& backend, const QString& business, const char* key) {
    for (const Json& row : backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == sstr(business)) {
            const Json settings = row.value("settings", Json());
            return settings.is_object() && settings.value(key, Json()) == Json(true);
        }
    return false;
}

void requireAdminOrSetting(const Json& params, const RequestContext& context, const char* setting) {
    // Membership comes first, so a caller without a role is refused before any setting is read.
    // For an administrator the second test is skipped.
    if (requireMember(params, context) != QLatin1String("admin") &&
        !settingOn(context.backend, text(params, "p_business"), setting))
        throw RpcError::business(QStringLiteral("ADMIN_REQUIRED"), 403);
}

Procedure settingSwitch(const char* param, const char* key) {
    // The closure keeps the two pointers and not copies of the text, so `param` and `key` must
    // outlive the procedure, as string literals do.
    return [param, key](const Json& params, const RequestContext& context) -> Json {
        requireAdmin(params, context);
        const Json value = params.value(param, Json());
        if (!value.is_boolean())
            throw RpcError::business(QStringLiteral("INVALID_VALUE"));
        for (Json& row : context.backend.table(QStringLiteral("businesses")))
            if (row.value("id", Json()) == sstr(text(params, "p_business"))) {
                // Settings that are missing or not an object are replaced by an empty one, so that
                // the key can be written; an existing object keeps its other keys.
                if (!row.value("settings", Json()).is_object())
                    row["settings"] = Json::object();
                row["settings"][key] = value;
                return nullptr;
            }
        throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
    };
}

ContactText contactText(const Json& params) {
    ContactText contact{text(params, "p_name").trimmed(), nullptr, nullptr};
    if (contact.name.size() < 2 || contact.name.size() > 80)
        throw RpcError::business(QStringLiteral("INVALID_NAME"));
    contact.phone = optionalText(params, "p_phone", 40, "TEXT_TOO_LONG");
    contact.notes = optionalText(params, "p_notes", 500, "TEXT_TOO_LONG");
    return contact;
}

// Both the id and the business must match, so another shop's id is simply not found. The pointer
// goes into the table's array and must not be used after rows are added to that same table.
Json* businessRow(TestBackend& backend, const QString& table, const QString& business, const QString& id) {
    for (Json& row : backend.table(table))
        if (row.value("id", Json()) == sstr(id) && row.value("business_id", Json()) == sstr(business))
            return &row;
    return nullptr;
}

Json* productRow(TestBackend& backend, const QString& business, const QString& id) {
    return businessRow(backend, QStringLiteral("products"), business, id);
}

Json& existingProduct(TestBackend& backend, const QString& business, const QString& id) {
    Json* product = productRow(backend, business, id);
    if (!product)
        throw RpcError::business(QStringLiteral("PRODUCT_NOT_FOUND"));
    return *product;
}

Decimal positiveQuantity(const Json& item) {
    const Decimal quantity = decimalParam(item, "quantity");
    // A quantity with more decimals is refused, not rounded: 1.250 equals its rounding to 3 places
    // and passes, 1.2345 does not. Zero fails the first test.
    if (!(quantity > Decimal(0)) || quantity.round(3) != quantity)
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    return quantity;
}

std::optional<Decimal> optionalAmount(const Json& params, const char* key, std::optional<int> places) {
    const Json value = params.value(key, Json());
    if (value.is_null())
        return std::nullopt;
    std::optional<Decimal> amount;
    try {
        amount = decimalFromJson(value);
    } catch (const std::exception&) {
        // Not a number: refused below.
    }
    // An amount that could not be read is still empty here, so that test must stand first. Without
    // `places` the number of decimals is free.
    if (!amount || amount->isNegative() || (places && amount->round(*places) != *amount))
        throw RpcError::business(QStringLiteral("INVALID_PRICE"));
    return amount;
}

Decimal amountAt(const Json& row, const char* key) {
    const Json value = row.value(key, Json());
    return value.is_null() ? Decimal(0) : decimalFromJson(value);
}

QDateTime instantOf(const Json& value) {
    // A time with an offset is converted, so 10:00+02:00 becomes 08:00 UTC; one without any is
    // taken by Qt as local time.
    return value.is_string()
               ? QDateTime::fromString(qstr(value.get<std::string>()), Qt::ISODateWithMs).toUTC()
               : QDateTime();
}

Period periodParams(const Json& params) {
    Period period{instantOf(params.value("p_from", Json())), instantOf(params.value("p_to", Json()))};
    if (!period.from.isValid() || !period.to.isValid() || period.to < period.from)
        throw RpcError::business(QStringLiteral("INVALID_PERIOD"));
    return period;
}

// `product` must be the stored row itself, since it is changed in place. With a stock of 10 and a
// delta of -2.5, both the product and the movement's "stock_after" become 7.5.
void moveStock(TestBackend& backend, Json& product, const Decimal& delta, const char* reason,
               const QString& reference) {
    const Decimal after = decimalFromJson(product.value("stock_quantity", Json(0))) + delta;
    product["stock_quantity"] = number(after);
    product["updated_at"] = nowIso(backend);
    // The same table the product's movement list reads.
    backend.table(QStringLiteral("inventory_movements"))
        .push_back(Json{{"id", newId()},
                        {"business_id", product["business_id"]},
                        {"product_id", product["id"]},
                        {"movement_type", reason},
                        {"quantity_delta", number(delta)},
                        {"stock_after", number(after)},
                        {"notes", nullptr},
                        {"reference", sstr(reference)},
                        {"created_at", nowIso(backend)}});
}

Procedure KeyStore::wrap(const QString& name, const char* keyField, Body body) {
    return [name, keyField, body](const Json& params, const RequestContext& context) -> Json {
        const QString key = text(params, keyField);
        if (key.isEmpty())
            throw RpcError::business(QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"));
        // The key is looked up before the body runs, and the other parameters are not compared: a
        // repeated key gets the first answer even when they differ.
        if (const Json* kept = context.backend.keptAnswer(name, key))
            return *kept;
        Json result = body(params, context);
        // Reached only when the body returned. A body that throws keeps no answer, so the same key
        // can be sent again and runs the body anew.
        context.backend.keepAnswer(name, key, result);
        return result;
    };
}

Json* findSale(TestBackend& backend, const QString& business, const char* field, const QString& value) {
    for (Json& sale : backend.table(QStringLiteral("sales")))
        if (sale.value("business_id", Json()) == sstr(business) && sale.value(field, Json()) == sstr(value))
            return &sale;
    return nullptr;
}

} // namespace verallo::procedures
