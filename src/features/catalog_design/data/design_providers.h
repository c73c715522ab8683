#pragma once

#include "core/state/state.h"
#include "features/catalog_design/data/catalog_theme.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace verallo {

// The catalogue's design as the server keeps it, read again at every visit of the editor (dropped when it
// closes). Fails without a membership ("NOT_A_MEMBER") and when the read fails or takes over 15 s.
extern const FutureProvider<ThemeBundle> catalogThemeProvider;

// Asks the user for a cover or logo photo over `context`: none when dismissed, empty bytes to remove it
// (offered with `canRemove`), otherwise the JPEG.
using CatalogPhotoPicker =
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, bool canRemove)>;

// The product photo sheet by default; tests replace it.
extern const Provider<CatalogPhotoPicker> catalogPhotoPickerProvider;

} // namespace verallo
