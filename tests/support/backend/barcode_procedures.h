#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

namespace verallo {

class TestBackend;

// The shared barcode base behind the product form:
// - lookup_barcode (p_business, p_code): members only; looks the code up among the products shops shared
//   (source "verallo"), then in a small stand-in for Open Food Facts (source "open_food_facts"). Answers
//   {"found": false} or {"found": true, "name", "brand", "quantity_text", "source"} plus "image_mime" and
//   "image_base64" when the entry has a photo.
// - contribute_product (p_business, p_barcode, p_name, p_brand, p_quantity_text): admins only
//   (ADMIN_REQUIRED), of a shop whose setting "share_products" is on (SHARE_PRODUCTS_OFF, 403, otherwise);
//   adds the code to the shared base, or renames it there. Answers null.
// Both take exactly these parameters (404 "PGRST202" otherwise). Codes the demo answers: "7501000000107"
// (Open Food Facts, with a photo), "7501000000206" (the shared base) and "8410000000011" (no photo, 1,5 L).
//
// Tables used: "business_members", "shared_barcodes" ({"barcode", "name", "brand", "quantity_text",
// "source", "image_base64"}).
void installBarcodeProcedures(TestBackend& backend);

// The codes installBarcodeProcedures puts in the shared base.
QStringList demoBarcodes();

// Adds (or replaces) an entry of the shared base; `jpeg` empty for one without a photo.
void addSharedBarcode(TestBackend& backend, const QString& barcode, const QString& name, const QString& brand,
                      const QString& quantityText, const QString& source, const QByteArray& jpeg = {});

} // namespace verallo
