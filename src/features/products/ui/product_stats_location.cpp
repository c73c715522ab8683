#include "features/products/ui/product_stats_location.h"

#include <QUrl>

namespace verallo {

QString productStatsLocation(const QString& productId, const std::optional<QString>& name) {
    QString location = QStringLiteral("/productos/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(productId)) +
                       QStringLiteral("/estadisticas");
    if (name && !name->isEmpty())
        location += QStringLiteral("?nombre=") + QString::fromLatin1(QUrl::toPercentEncoding(*name));
    return location;
}

} // namespace verallo
