/*
 * Builds the immutable value that copies of a product share, compares products and reads
 * categories from JSON. Both constructors end in the one that takes a shared row, so a row passed
 * by value is first moved into shared storage.
 */
#include "features/products/data/product.h"

#include "core/errors.h"

namespace verallo {

Product::Product(LocalProduct row, Decimal pending, QList<PriceTier> tiers)
    : Product(std::make_shared<const LocalProduct>(std::move(row)), std::move(pending), std::move(tiers)) {}

Product::Product(std::shared_ptr<const LocalProduct> row, Decimal pending, QList<PriceTier> tiers)
    : m_data(std::make_shared<const Data>(Data{std::move(row), std::move(pending), std::move(tiers)})) {}

bool Product::operator==(const Product& other) const {
    if (sharesDataWith(other))
        return true;
    // Pointers are compared before contents, so products built on the same mirror row skip the
    // field by field comparison.
    return (m_data->row == other.m_data->row || *m_data->row == *other.m_data->row) &&
           m_data->pending == other.m_data->pending && m_data->tiers == other.m_data->tiers;
}

bool Product::isLow() const {
    const Decimal available = availableStock();
    // With a minimum of 5, an available stock of 5 is low, while 6, 0 and negative stock are not.
    return available > Decimal(0) && available <= minStock();
}

ProductCategory ProductCategory::fromJson(const Json& json) {
    // Presence is tested before each lookup because [] on a const JSON object must not be given a
    // missing key.
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string() || !json.contains("name") ||
        !json["name"].is_string())
        throw FormatException(QStringLiteral("A category needs an \"id\" and a \"name\" text"));
    return ProductCategory{qstr(json["id"].get<std::string>()), qstr(json["name"].get<std::string>())};
}

} // namespace verallo
