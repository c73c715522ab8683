#pragma once

#include "core/state/state.h"
#include "features/catalog/data/geo_map.h"

#include <QCoroTask>
#include <QString>

namespace verallo {

// Where the province and municipality list sits among the application's resources.
inline constexpr const char* kCubaGeoAsset = ":/assets/data/cuba_geo.json";

// Reads the list's JSON text: an object whose members are the provinces, each an array of its municipality
// names. A name that is not a string keeps its JSON text ("25", "null"). Throws FormatException when the text
// is not JSON, the root is not an object or a province's value is not an array.
GeoMap parseGeo(const QString& text);

// Reads and parses the list at `path`; throws StateError when the file cannot be read.
GeoMap loadGeoAsset(const QString& path);

QCoro::Task<GeoMap> loadCubaGeo(Ref& ref);

// The province and municipality list, read once per run and kept: nothing retries a failure within the run.
inline const FutureProvider<GeoMap> cubaGeoProvider{"cubaGeo", loadCubaGeo};

} // namespace verallo
