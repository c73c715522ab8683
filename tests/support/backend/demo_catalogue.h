#pragma once

#include <QByteArray>

namespace verallo {

class TestBackend;
struct DemoShop;

// Fills the demo shop's shelves for trying the product screens: a few dozen products in several categories,
// with barcodes, quantity tiers, pack sizes, low and exhausted stock and two deactivated ones; then
// `extraProducts` more made up from word lists, for trying a large shop. Call after seedDemoShop and before
// installProductProcedures (which gives every product its cost and first movement).
void seedDemoCatalogue(TestBackend& backend, const DemoShop& shop, int extraProducts = 0);

// Puts a photo in the object store for some of the demo products and records its public address on them.
// Needs the backend listening: the addresses carry its port.
void addDemoPhotos(TestBackend& backend, const DemoShop& shop);

// A still life of a product as JPEG: a soft background in a colour chosen by `seed` and a round shape on it.
QByteArray demoProductPhoto(int seed);

} // namespace verallo
