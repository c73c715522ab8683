#pragma once

#include "app/theme/theme.h"
#include "features/products/data/product.h"
#include "features/sales/domain/cart.h"

#include <QColor>
#include <QImage>

class QLabel;
class QWidget;

namespace verallo {
class AppDatabase;
class Membership;
} // namespace verallo

namespace verallo::test {

// Lets the reads and writes a screen started on `database` land, with the events they bring.
void drainDatabase(AppDatabase& database);

// `widget` with its children drawn at `dpr` image pixels per widget pixel, over the page background.
QImage renderAt(QWidget* widget, qreal dpr = 1);
// The same over `background`.
QImage renderAt(QWidget* widget, qreal dpr, const QColor& background);

// A plain-text label in `style` that keeps to one line.
QLabel* oneLineLabel(const QString& text, const TextStyle& style);

// The user "u-1" in the galleries' shop ("Bodega La Esquina", "biz-1", in Havana): its administrator or a
// seller.
Membership galleryMember(bool admin);

// The address of the one product photo of the gallery's shop; the cache of a shot holds galleryPhoto there.
inline const QString kGalleryPhoto =
    QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/productos/biz-1/cafe.jpg");
// The shop of the product screens' shots: a photo, a pack, one sold by weight, one out of stock, one low, a
// long name, an Ñ, one at its last unit and one deactivated; three categories.
QList<Product> galleryShopProducts();
QList<ProductCategory> galleryShopCategories();
// A cart of those products: each (product id, quantity) at the product's price.
Cart galleryCart(const QList<Product>& products, const QList<std::pair<QString, QString>>& lines);
// A coffee-coloured picture `side` pixels square, the photo at kGalleryPhoto.
QImage galleryPhoto(int side);
// Shoots `window` as it stands to `<base>-light.png`, switches the theme to dark at run time and shoots it
// again to `<base>-dark.png`; both must draw something and every text of each (only those under `within`,
// when given) must read, failures named with `name`. The theme is light again at the end.
void shootLightAndDark(QWidget* window, const QString& base, const QString& name, QWidget* within = nullptr);

// Whether `text` reads as an amount, a price, a quantity or a number (a sale's "N.º 23", "Hoy · 14:30") that
// must never be cut, rather than a name, which may: it holds a digit, and besides its numbers, currency
// codes and units it has at most one word ("Total 1.250 CUP", "24 unidades"; not "Café molido 250 g").
bool readsAsAmount(const QString& text);

// The texts of `window` (only those under `within`, when given) that are cut and read as amounts once its
// texts take the largest size the settings offer ("Muy grande" at the width of a window showing it, the
// side bar beside it from 760 px unless `wholeWindow`): a text the kit shortened with "…" or a one-line
// label wider than its box. Each as what it says and what is shown of it. The text size is back at the end.
QStringList amountsCutAtLargestText(QWidget* window, QWidget* within = nullptr, bool wholeWindow = false);
// Checks that amountsCutAtLargestText finds none, each failure named with `name`; the shot is saved to
// `<base>-largest.png` when VERALLO_GALLERY_LARGEST is set in the environment.
void expectNoAmountCut(QWidget* window, const QString& base, const QString& name, QWidget* within = nullptr,
                       bool wholeWindow = false);

// Whether the pixels sampled every `step` pixels across and down all match the first one: a shot that drew
// nothing. A null image counts as one colour.
bool isOneColour(const QImage& image, int step = 1);

} // namespace verallo::test
