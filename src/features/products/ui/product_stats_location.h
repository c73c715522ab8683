#pragma once

#include <QString>

#include <optional>

namespace verallo {

// Where one product's figures open: "/productos/<id>/estadisticas", with its name (the page's title) in the
// query parameter "nombre" when there is one.
QString productStatsLocation(const QString& productId, const std::optional<QString>& name);

} // namespace verallo
