#include "support/backend/catalog_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/business_rows.h"
#include "support/backend/test_backend.h"

#include <QDate>

namespace verallo {

namespace {

Decimal numberOf(const Json& value, const char* code) {
    try {
        return decimalFromJson(value);
    } catch (const std::exception&) {
        throw RpcError::business(QString::fromLatin1(code));
    }
}

Json setProductDiscount(const Json& params, const RequestContext& context) {
    const Json& business = administeredBusiness(params, context);
    Json* product = nullptr;
    for (Json& row : context.backend.table(QStringLiteral("products")))
        if (row.value("id", Json()) == params.value("p_product", Json()) &&
            row.value("business_id", Json()) == business.value("id", Json()))
            product = &row;
    if (!product)
        throw RpcError::business(QStringLiteral("PRODUCT_NOT_FOUND"), 404);
    const Json kind = params.value("p_kind", Json());
    if (kind.is_null()) {
        (*product)["discount_kind"] = nullptr;
        (*product)["discount_value"] = nullptr;
        (*product)["discount_ends_on"] = nullptr;
        (*product)["updated_at"] = sstr(context.backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
        return nullptr;
    }
    if (kind != "percent" && kind != "price")
        throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
    const Decimal value = numberOf(params.value("p_value", Json()), "INVALID_DISCOUNT");
    const Decimal price = numberOf(product->value("price_cup", Json(0)), "INVALID_DISCOUNT");
    Decimal final;
    if (kind == "percent") {
        if (value < Decimal::parse("0.01") || value > Decimal::parse("99.99"))
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        final = price - price * value / Decimal(100);
    } else {
        if (value.isNegative() || value >= price)
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        final = value;
    }
    const Json endsOn = params.value("p_ends_on", Json());
    if (!endsOn.is_null()) {
        const QDate day = endsOn.is_string() ? QDate::fromString(qstr(endsOn.get<std::string>()),
                                                                 QStringLiteral("yyyy-MM-dd"))
                                             : QDate();
        if (!day.isValid() || day < context.backend.clock().now().date())
            throw RpcError::business(QStringLiteral("INVALID_DATE"));
    }
    const Json cost = product->value("cost_cup", Json());
    if (!cost.is_null() && final < numberOf(cost, "INVALID_DISCOUNT") &&
        params.value("p_confirm_below_cost", Json(false)) != Json(true))
        throw RpcError::business(QStringLiteral("BELOW_COST"));
    (*product)["discount_kind"] = kind;
    (*product)["discount_value"] = decimalToJson(value);
    (*product)["discount_ends_on"] = endsOn;
    (*product)["updated_at"] = sstr(context.backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
    return nullptr;
}

} // namespace

void installCatalogProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("set_product_discount"),
                              ProcedureParams{{"p_business", "p_product", "p_kind", "p_value", "p_ends_on"},
                                              {"p_confirm_below_cost"}},
                              setProductDiscount, Access::Admin);
}

} // namespace verallo
