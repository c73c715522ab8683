#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The server's own screening of what the public catalogue shows: no "<" or ">", no control character (C0,
// DEL, C1, the line and paragraph separators).
bool catalogPublicText(const QString& text);

// The online catalogue's procedures (call after seeding the shop), each for the business's administrators
// only (NOT_A_MEMBER, ADMIN_REQUIRED), with the limits the real server checks:
// - set_catalog (p_business, p_enabled, p_slug, p_phone, p_note) writes the publication columns of
//   "businesses": a link name outside ^[a-z0-9](?:[a-z0-9-]{1,38}[a-z0-9])$ is INVALID_SLUG, one another
//   business has is CATALOG_SLUG_TAKEN, a phone that is neither empty nor ^\+?[0-9 ]{6,20}$ INVALID_PHONE, a
//   note over 200 characters TEXT_TOO_LONG; a note with "<", ">" or a control character INVALID_TEXT.
// - set_catalog_profile (p_business, p_description): "catalog_description" of the business's "settings", 280
//   characters at most, screened as the note.
// - set_catalog_delivery (p_business, p_delivery_enabled, p_pickup_enabled, p_pickup_address, p_zones):
//   "catalog_delivery" of the settings, answered as stored. Refuses DELIVERY_ZONES_REQUIRED, TOO_MANY_ZONES
//   (over 300), INVALID_ZONES (not a list), INVALID_ZONE (a zone without its two place names),
//   INVALID_ZONE_PRICE (not a number from 0 to 10,000,000 with at most 2 decimals), DUPLICATE_ZONE,
//   PICKUP_ADDRESS_REQUIRED and the address's TEXT_TOO_LONG (200) and INVALID_TEXT.
// - list_reviews (p_business, p_limit 1..50, optional p_before): the rows of "catalog_reviews" of the
//   business, newest first, with the average and count of all of them and the cursor of the next page.
// - set_product_discount (p_business, p_product, p_kind, p_value, p_ends_on, optional
//   p_confirm_below_cost) over "products". A null kind removes the discount. It refuses a kind other than
//   "percent" or "price", a percentage outside 0.01..99.99 or a promotional price that is negative or not
//   below the price with INVALID_DISCOUNT; a last day that is not a "yyyy-MM-dd" date or lies before the
//   server's day with INVALID_DATE; a product outside the business with PRODUCT_NOT_FOUND; and a catalogue
//   price below the product's cost with BELOW_COST unless confirmed.
void installCatalogProcedures(TestBackend& backend);

// The demo shop's delivery: home delivery to some municipalities of La Habana and one of Mayabeque, each
// with its price, and pickup at the shop's address.
void seedDemoDelivery(TestBackend& backend, const QString& businessId);

} // namespace verallo
