/*
 * Answers barcode lookups from one table of the backend and lets a shop's administrator add to it
 * or rename what it holds. Lookups and writers find an entry through entryOf; a writer appends
 * only when that finds nothing, which keeps one row per barcode. Installing seeds the demo entries
 * and registers the two procedures.
 */
#include "support/backend/barcode_procedures.h"

#include "support/backend/demo_catalogue.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

namespace verallo {

namespace {

const QString kTable = QStringLiteral("shared_barcodes");

// A missing parameter and one that is not text both read as empty, so that contributeProduct
// refuses them with the same INVALID_PRODUCT.
std::string text(const Json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Points into the table's own array, so that the caller can edit the entry in place; the pointer
// must not be used after a row is added. Null when no row has the code.
Json* entryOf(TestBackend& backend, const std::string& barcode) {
    for (Json& row : backend.table(kTable))
        if (row.value("barcode", std::string()) == barcode)
            return &row;
    return nullptr;
}

// An unknown code is an ordinary answer, not an error. Fields the entry lacks are answered as
// null, whereas the two image fields are left out altogether without a photo.
Json lookupBarcode(const Json& params, const RequestContext& context) {
    const Json* entry = entryOf(context.backend, text(params, "p_code"));
    if (!entry)
        return Json{{"found", false}};
    Json answer{{"found", true},
                {"name", entry->value("name", Json())},
                {"brand", entry->value("brand", Json())},
                {"quantity_text", entry->value("quantity_text", Json())},
                {"source", entry->value("source", Json())}};
    const Json photo = entry->value("image_base64", Json());
    if (photo.is_string()) {
        answer["image_mime"] = "image/jpeg";
        answer["image_base64"] = photo;
    }
    return answer;
}

// The setting is checked before the product, so a shop that does not share gets SHARE_PRODUCTS_OFF
// even for an empty barcode.
Json contributeProduct(const Json& params, const RequestContext& context) {
    // Only a shop that chose to share gives its products to the others.
    if (!procedures::settingOn(context.backend, qstr(text(params, "p_business")), "share_products"))
        throw RpcError::business(QStringLiteral("SHARE_PRODUCTS_OFF"), 403);
    const std::string barcode = text(params, "p_barcode");
    // Trimmed before the check, so a name of spaces alone is refused; the barcode is taken exactly
    // as sent.
    const QString name = qstr(text(params, "p_name")).trimmed();
    if (barcode.empty() || name.isEmpty())
        throw RpcError::business(QStringLiteral("INVALID_PRODUCT"));
    // A known code only changes its name: renaming "8410000000011" leaves its quantity "1,5 L" and
    // its source "open_food_facts" as they were.
    if (Json* entry = entryOf(context.backend, barcode)) {
        (*entry)["name"] = sstr(name);
        return nullptr;
    }
    context.backend.table(kTable).push_back(Json{{"barcode", barcode},
                                                 {"name", sstr(name)},
                                                 {"brand", params.value("p_brand", Json())},
                                                 {"quantity_text", params.value("p_quantity_text", Json())},
                                                 {"source", "verallo"},
                                                 {"image_base64", nullptr}});
    return nullptr;
}

} // namespace

void addSharedBarcode(TestBackend& backend, const QString& barcode, const QString& name, const QString& brand,
                      const QString& quantityText, const QString& source, const QByteArray& jpeg) {
    // Empty texts and an empty photo are stored as null, the same form contributeProduct gives a
    // missing brand, so lookups need not tell "" from null.
    Json row{{"barcode", sstr(barcode)},
             {"name", sstr(name)},
             {"brand", brand.isEmpty() ? Json(nullptr) : Json(sstr(brand))},
             {"quantity_text", quantityText.isEmpty() ? Json(nullptr) : Json(sstr(quantityText))},
             {"source", sstr(source)},
             {"image_base64", jpeg.isEmpty() ? Json(nullptr) : Json(jpeg.toBase64().toStdString())}};
    // Replaces the whole entry, unlike contributeProduct: adding a code again without a photo
    // drops the one it had.
    if (Json* entry = entryOf(backend, row["barcode"].get<std::string>()))
        *entry = row;
    else
        backend.table(kTable).push_back(row);
}

QStringList demoBarcodes() {
    return {QStringLiteral("7501000000107"), QStringLiteral("7501000000206"),
            QStringLiteral("8410000000011")};
}

void installBarcodeProcedures(TestBackend& backend) {
    // The entries below take their codes by position, so reordering demoBarcodes would give each
    // product another code.
    const QStringList codes = demoBarcodes();
    backend.table(kTable);
    addSharedBarcode(backend, codes[0], QStringLiteral("Tomate triturado"), QStringLiteral("La Huerta"),
                     QStringLiteral("400 g"), QStringLiteral("open_food_facts"), demoProductPhoto(7));
    addSharedBarcode(backend, codes[1], QStringLiteral("Galletas María"), QStringLiteral("Gullón"),
                     QStringLiteral("200 gr"), QStringLiteral("verallo"));
    addSharedBarcode(backend, codes[2], QStringLiteral("Agua mineral natural"), QString(),
                     QStringLiteral("1,5 L"), QStringLiteral("open_food_facts"));
    backend.registerProcedure(QStringLiteral("lookup_barcode"), ProcedureParams{{"p_business", "p_code"}},
                              lookupBarcode);
    // The extra access level makes this one for administrators; the sharing setting is left to the
    // procedure itself.
    backend.registerProcedure(
        QStringLiteral("contribute_product"),
        ProcedureParams{{"p_business", "p_barcode", "p_name", "p_brand", "p_quantity_text"}},
        contributeProduct, Access::Admin);
}

} // namespace verallo
