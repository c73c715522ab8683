#include "support/backend/server_schema.h"

#include "support/backend/test_backend.h"

namespace verallo {

void declareServerSchema(TestBackend& backend) {
    backend.declareColumns(QStringLiteral("businesses"),
                           {"id", "name", "timezone", "tz_rules", "settings", "created_at", "province",
                            "municipality", "category", "brand", "catalog_enabled", "catalog_slug",
                            "catalog_phone", "catalog_note", "moderation_status", "moderation_note",
                            "closed_at", "closed_by"});
    backend.declareColumns(QStringLiteral("business_members"),
                           {"business_id", "user_id", "role", "is_active", "created_at"});
    backend.declareColumns(QStringLiteral("business_invites"),
                           {"code", "business_id", "expires_at", "used_by"});
    backend.declareColumns(QStringLiteral("profiles"), {"id", "full_name"});
    backend.declareColumns(QStringLiteral("categories"), {"id", "business_id", "name"});
    backend.declareColumns(QStringLiteral("products"), {"id",
                                                        "business_id",
                                                        "category_id",
                                                        "name",
                                                        "sku",
                                                        "description",
                                                        "unit",
                                                        "allows_fraction",
                                                        "price_cup",
                                                        "cost_cup",
                                                        "stock_quantity",
                                                        "min_stock",
                                                        "is_active",
                                                        "updated_at",
                                                        "image_url",
                                                        "show_in_catalog",
                                                        "pack_size",
                                                        "price_tiers",
                                                        "discount_kind",
                                                        "discount_value",
                                                        "discount_ends_on",
                                                        "is_featured"});
    backend.declareColumns(QStringLiteral("inventory_movements"),
                           {"id", "business_id", "product_id", "movement_type", "quantity_delta",
                            "stock_after", "notes", "created_by", "created_at"});
    backend.declareColumns(QStringLiteral("sales"),
                           {"id", "business_id", "sale_number", "sold_at", "total_cup", "notes", "sold_by",
                            "customer_id", "status", "payment_status", "payment_method", "discount_cup",
                            "delivery_fee_cup", "total_usd", "exchange_rate_value", "exchange_rate_source",
                            "origin"});
    backend.declareColumns(QStringLiteral("sale_items"),
                           {"id", "sale_id", "business_id", "product_id", "product_name_snapshot", "quantity",
                            "returned_quantity", "unit_price_cup_snapshot", "discount_cup",
                            "line_total_cup"});
    backend.declareColumns(QStringLiteral("shifts"), {"id", "business_id", "user_id", "started_at",
                                                      "ended_at", "opening_cash", "opening_extra"});
    backend.declareColumns(QStringLiteral("catalog_orders"), {"id",
                                                              "business_id",
                                                              "code",
                                                              "customer_name",
                                                              "note",
                                                              "items",
                                                              "total_cup",
                                                              "usd_rate",
                                                              "status",
                                                              "created_at",
                                                              "resolved_at",
                                                              "sale_id",
                                                              "delivery_method",
                                                              "province",
                                                              "municipality",
                                                              "address",
                                                              "phone",
                                                              "receiver_name",
                                                              "subtotal_cup",
                                                              "delivery_fee_cup"});
    backend.declareColumns(QStringLiteral("exchange_rates"),
                           {"id", "business_id", "currency_code", "quote", "cup_per_unit", "mode", "source",
                            "source_timestamp", "fetched_at", "stale"});

    // Who reads which rows. Every table not named here reads by the default rule: the rows whose
    // "business_id" is a business the caller is an active member of, and no other (so a table of rows
    // without one, such as "market_rates", "shared_barcodes" or "product_cost_history", is read through its
    // procedures only).
    using Readers = ReadRule::Readers;
    backend.declareReadRule(QStringLiteral("businesses"), ReadRule{.businessColumn = "id"});
    // One's own memberships, whatever their state, and those of one's businesses.
    backend.declareReadRule(QStringLiteral("business_members"), ReadRule{.ownColumn = "user_id"});
    // Invitation codes let anybody in: only the business's administrators see them.
    backend.declareReadRule(QStringLiteral("business_invites"), ReadRule{.readers = Readers::Admins});
    backend.declareReadRule(QStringLiteral("profiles"),
                            ReadRule{.businessColumn = "", .ownColumn = "id", .colleagueColumn = "id"});
    // What the shop pays stays with its administrators.
    backend.declareReadRule(QStringLiteral("products"), ReadRule{.adminColumns = {"cost_cup"}});
    for (const char* costs :
         {"product_fx", "goods_receipts", "stock_counts", "supplier_purchases", "supplier_payments"})
        backend.declareReadRule(QLatin1String(costs), ReadRule{.readers = Readers::Admins});
    // Salaries, payments and commission percentages are read through their procedures; the tables behind
    // them are the administrators' alone.
    for (const char* pay : {"member_salaries", "salary_payments"})
        backend.declareReadRule(QLatin1String(pay), ReadRule{.readers = Readers::Admins});
    // The restocking costs and margins behind the price advice are read through "price_risk".
    backend.declareReadRule(QStringLiteral("price_watch"), ReadRule{.readers = Readers::Admins});
    // Comments to the makers are read through the platform's own procedures only.
    backend.declareReadRule(QStringLiteral("feedback"), ReadRule{.businessColumn = ""});
    // So is what the platform keeps: its administrators, the accounts' state, the reports against
    // catalogues (never shown to the reported shop), its log and the usage counters.
    for (const char* platform :
         {"platform_admins", "platform_accounts", "catalog_reports", "platform_audit", "usage_counters"})
        backend.declareReadRule(QLatin1String(platform), ReadRule{.businessColumn = ""});
    // A seller sees their own shifts; the administrator the whole team's.
    backend.declareReadRule(QStringLiteral("shifts"), ReadRule{.sellerOwnColumn = "user_id"});

    // A business's folder of the object store ("<business id>/...") is written by its administrators.
    backend.setStorageRule(StorageRule{.writers = Access::Admin});
}

} // namespace verallo
