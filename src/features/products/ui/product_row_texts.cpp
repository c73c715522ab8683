#include "features/products/ui/product_row_texts.h"

#include "app/theme/app_colors.h"
#include "core/money/money.h"
#include "features/products/data/product_labels.h"
#include "features/products/ui/product_icons.h"

namespace verallo {

QString stockQuantityText(const Product& product) {
    const Decimal available = product.availableStock();
    return Money::qty(available) + QLatin1Char(' ') + unitLabel(product.row().unit, available);
}

StockLine stockLine(const Product& product) {
    if (product.availableStock() <= Decimal(0))
        return {StockLine::Look::Out, QStringLiteral("Agotado")};
    if (product.isLow())
        return {StockLine::Look::Low, QStringLiteral("Inventario bajo · ") + stockQuantityText(product)};
    return {StockLine::Look::Plain, QStringLiteral("Quedan ") + stockQuantityText(product)};
}

QColor ProductStatus::color() const {
    switch (kind) {
    case Kind::Deactivated:
        return QColor(0x8E, 0x8E, 0x93);
    case Kind::Out:
        return AppColors::danger();
    case Kind::Low:
        return AppColors::warning();
    case Kind::Available:
        return AppColors::success();
    }
    return AppColors::secondaryLabel();
}

ProductStatus productStatus(const Product& product) {
    if (!product.row().isActive)
        return {ProductStatus::Kind::Deactivated, QStringLiteral("Desactivado"), {}};
    if (product.availableStock() <= Decimal(0))
        return {ProductStatus::Kind::Out, QStringLiteral("Agotado"), product_icons::outOfStock};
    if (product.isLow())
        return {ProductStatus::Kind::Low, QStringLiteral("Inventario bajo"), product_icons::lowStock};
    return {ProductStatus::Kind::Available, QStringLiteral("Disponible"), {}};
}

QString priceLine(const Product& product, const std::optional<QString>& foreignPrice) {
    QString line = Money::cup(product.row().priceCup);
    if (foreignPrice)
        line += QStringLiteral(" · ") + *foreignPrice;
    return line;
}

QString metaLine(const Product& product, const std::optional<QString>& categoryName) {
    QStringList parts;
    if (!product.row().isActive)
        parts << QStringLiteral("Desactivado");
    if (categoryName)
        parts << *categoryName;
    return parts.join(QStringLiteral(" · "));
}

} // namespace verallo
