#pragma once

#include "core/json/json.h"

#include <QString>

namespace verallo {

class TestBackend;

// The palettes the server offers, in its order ("clasico" first).
Json catalogThemePresets();

// The catalogue's design, stored per business in the column "catalog_theme" of "businesses" (null: the
// default design). Both procedures are the business's administrators' (NOT_A_MEMBER, ADMIN_REQUIRED) and
// answer the bundle {"theme", "resolved", "presets"}:
// - get_catalog_theme (p_business): the stored theme ({} for none), the accent in effect with its inks on the
//   palette's light and dark pages, and the palettes.
// - set_catalog_theme (p_business, p_theme): null stores the default design; an object is checked whole
//   first, as the real server does, and stored as sent. Keys it does not know are a newer app's and are kept.
//   Refusals, each with the details {"field": key} as JSON text where one key is at fault:
//   INVALID_THEME (not an object, a palette, mode, layout, corners, font, text size, label or list outside
//   the values in use), INVALID_COLOR (an accent or zone colour that is not "#RRGGBB"), LOW_CONTRAST (a zone
//   whose better ink reads below 3:1 against one of its colours), TEXT_TOO_LONG (slogan 80, announcement
//   120, message 300), INVALID_TEXT ("<", ">" or a control character in a text shown on the page),
//   INVALID_IMAGE_URL (a cover or logo that is not a stored object of the business's "brand" folder),
//   INVALID_URL (a profile link off its network's secure hosts), INVALID_DATE (an end date that is not a
//   day or lies before today), INVALID_HOURS (a time that is not "HH:MM" or a day that does not close after
//   it opens), TOO_MANY_FEATURED (over 6), PRODUCT_NOT_FOUND (a featured or labelled product that is not
//   the business's) and INVALID_WA_TEMPLATE (a message without "{pedido}" or with another placeholder).
void installCatalogThemeProcedures(TestBackend& backend);

// The demo shop's design: the "Mercado" palette, a slogan, an announcement, its hours, its first three
// products of the catalogue first and one of them labelled.
void seedDemoCatalogTheme(TestBackend& backend, const QString& businessId);

} // namespace verallo
