#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the procedures of the test backend share: reading parameters, membership and role checks, stock moves
// and idempotency keys.
namespace verallo::procedures {

// A new random id as the server makes them.
std::string newId();

// The text parameter `key`; empty when it is missing or not text.
QString text(const Json& params, const char* key);

// The text parameter `key` trimmed, which may be null; blank gives null, and anything but text or a text
// longer than `max` is refused with the business error `code`.
Json optionalText(const Json& params, const char* key, int max, const char* code);

// The backend's clock now, as the database writes times (UTC, milliseconds, "Z").
std::string nowIso(const TestBackend& backend);

// Decimal amounts written back as JSON numbers, as the database's numeric columns come out.
Json number(const Decimal& value);

// The number under `key` of a stored row; 0 when it is missing or null.
Decimal amountAt(const Json& row, const char* key);

// A stored time (ISO 8601 text) as a UTC instant; invalid when it is not one.
QDateTime instantOf(const Json& value);

// The instants "p_from" and "p_to" of a report; INVALID_PERIOD when either is not a time or they run
// backwards.
struct Period {
    QDateTime from;
    QDateTime to;
};
Period periodParams(const Json& params);

// The decimal parameter `key`; INVALID_QUANTITY when it is missing, null or not a number.
Decimal decimalParam(const Json& params, const char* key);

// The caller's role in the business of "p_business"; NOT_A_MEMBER (403) when there is none. (Who may call at
// all is the procedure's declared Access; this gives the role to the procedures that go on by it.)
QString requireMember(const Json& params, const RequestContext& context);

// The caller must be an administrator of the business of "p_business" (NOT_A_MEMBER, ADMIN_REQUIRED). A
// procedure that is an administrator's as a whole says so where it is registered (Access::Admin), which the
// server's table of refusals then covers; this is for a check that depends on the parameters.
void requireAdmin(const Json& params, const RequestContext& context);

// Whether the business's setting `key` is JSON true.
bool settingOn(TestBackend& backend, const QString& business, const char* key);

// An administrator of the business of "p_business", or one of its sellers while the business's setting
// `setting` lets them ("sellers_can_receive"); ADMIN_REQUIRED (403) for other sellers.
void requireAdminOrSetting(const Json& params, const RequestContext& context, const char* setting);

// A procedure that sets the boolean business setting `key` (in the "settings" of `businesses`) to the
// parameter `param`: administrators only; INVALID_VALUE when the parameter is not a boolean.
Procedure settingSwitch(const char* param, const char* key);

// What a customer or a supplier is saved with: "p_name" (2 to 80 characters once trimmed, INVALID_NAME
// otherwise), "p_phone" (40 at most) and "p_notes" (500 at most), null when not given; TEXT_TOO_LONG for a
// phone or notes over their limit.
struct ContactText {
    QString name;
    Json phone;
    Json notes;
};
ContactText contactText(const Json& params);

// The row of `table` with `id` that belongs to `business`; null when there is none.
Json* businessRow(TestBackend& backend, const QString& table, const QString& business, const QString& id);

Json* productRow(TestBackend& backend, const QString& business, const QString& id);

// The business's product named `id`; PRODUCT_NOT_FOUND otherwise.
Json& existingProduct(TestBackend& backend, const QString& business, const QString& id);

// A line's quantity, which must be above zero with at most 3 decimals (INVALID_QUANTITY).
Decimal positiveQuantity(const Json& item);

// A price or cost parameter: null gives none; anything but a number of 0 or more (with at most `places`
// decimals, when given) is INVALID_PRICE.
std::optional<Decimal> optionalAmount(const Json& params, const char* key, std::optional<int> places = {});

// Moves the product's stock by `delta` and records the movement with its `reason` and `reference`.
void moveStock(TestBackend& backend, Json& product, const Decimal& delta, const char* reason,
               const QString& reference);

// Keeps the first answer of every idempotency key, per procedure, in the backend (so that it outlives a
// restart of the dev backend).
class KeyStore {
public:
    using Body = std::function<Json(const Json& params, const RequestContext& context)>;

    // `body` behind the key in the parameter `keyField`: a repeated key answers the first result again and
    // changes nothing; a missing key is IDEMPOTENCY_KEY_REQUIRED.
    Procedure wrap(const QString& name, const char* keyField, Body body);
};

// The business's sale whose `field` is `value`; null when there is none.
Json* findSale(TestBackend& backend, const QString& business, const char* field, const QString& value);

} // namespace verallo::procedures
