#include "features/products/data/product.h"

#include "core/errors.h"

namespace verallo {

bool Product::isLow() const {
    const Decimal available = availableStock();
    return available > Decimal(0) && available <= minStock();
}

ProductCategory ProductCategory::fromJson(const Json& json) {
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string() || !json.contains("name") ||
        !json["name"].is_string())
        throw FormatException(QStringLiteral("A category needs an \"id\" and a \"name\" text"));
    return ProductCategory{qstr(json["id"].get<std::string>()), qstr(json["name"].get<std::string>())};
}

} // namespace verallo
