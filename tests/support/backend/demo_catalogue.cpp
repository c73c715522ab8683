/*
 * Builds product rows as JSON from a fixed list of goods, then as many generated ones as asked
 * for, and appends them to the tables the demo shop already has. Categories are looked up by name
 * and created on first use, so both kinds of product share them. Generated values come from the
 * loop index alone, so apart from the ids two runs give the same goods. Photos are a separate pass
 * over the finished product rows, because their addresses contain the backend's URL, and each
 * picture is drawn in memory from a seed.
 */
#include "support/backend/demo_catalogue.h"

#include "support/backend/demo_shop.h"
#include "support/backend/test_backend.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUuid>

#include <map>

namespace verallo {

namespace {

// Ids are random UUIDs in text form without braces, so they differ on each run; rows must refer to
// each other through the returned string.
std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// One row of the fixed list. The stock is text because it is parsed as JSON later: "24" becomes an
// integer and "40.5" a fraction, and an empty text would make the parser throw. An empty category
// or barcode and a pack of 0 mean none, and are stored as null.
struct Shelf {
    const char* name;
    const char* category;
    const char* unit;
    int price;
    const char* stock;
    int minStock;
    const char* barcode;
    // "min:price,min:price" or empty.
    const char* tiers;
    int pack;
    bool active;
};

// A shop's worth of goods: most in stock, some low (at or under their minimum), some exhausted.
constexpr Shelf kShelves[] = {
    {"Café molido 250 g", "Café y dulces", "unidad", 650, "24", 6, "750200000011", "6:620,12:600", 0, true},
    {"Café en grano 1 kg", "Café y dulces", "unidad", 2400, "3", 4, "750200000012", "", 0, true},
    {"Azúcar blanca", "Café y dulces", "kg", 280, "40.5", 10, "", "", 0, true},
    {"Azúcar morena", "Café y dulces", "kg", 250, "0", 10, "", "", 0, true},
    {"Chocolate en tableta", "Café y dulces", "unidad", 350, "18", 5, "750200000015", "", 0, true},
    {"Galletas de soda", "Café y dulces", "paquete", 210, "2", 5, "750200000016", "", 12, true},
    {"Caramelos surtidos", "Café y dulces", "unidad", 15, "300", 50, "", "50:12,100:10", 0, true},
    {"Mayonesa 500 g", "Conservas", "unidad", 890, "9", 3, "750200000021", "", 0, true},
    {"Puré de tomate 400 g", "Conservas", "unidad", 420, "30", 8, "750200000022", "6:400", 24, true},
    {"Atún en aceite", "Conservas", "unidad", 760, "0", 4, "750200000023", "", 0, true},
    {"Sardinas en tomate", "Conservas", "unidad", 390, "14", 4, "750200000024", "", 0, true},
    {"Leche en polvo 1 kg", "Lácteos", "unidad", 1950, "7", 3, "750200000031", "", 0, true},
    {"Queso gouda", "Lácteos", "kg", 2600, "2.25", 1, "", "", 0, true},
    {"Yogur natural", "Lácteos", "unidad", 180, "1", 6, "750200000033", "", 0, true},
    {"Mantequilla 250 g", "Lácteos", "unidad", 720, "11", 4, "750200000034", "", 0, true},
    {"Jamón de pierna", "Carnes", "kg", 1800, "5.5", 2, "", "", 0, true},
    {"Picadillo de res", "Carnes", "kg", 1450, "0", 3, "", "", 0, true},
    {"Salchichas 10 u", "Carnes", "paquete", 650, "22", 5, "750200000043", "", 10, true},
    {"Pollo troceado", "Carnes", "kg", 980, "16", 5, "", "5:940", 0, true},
    {"Ron añejo 700 ml", "Bebidas", "unidad", 1600, "12", 3, "750200000051", "", 0, true},
    {"Jugo de mango 1 L", "Bebidas", "unidad", 450, "4", 6, "750200000052", "", 0, true},
    {"Malta 355 ml", "Bebidas", "unidad", 200, "96", 24, "750200000053", "24:185", 24, true},
    {"Vino tinto", "Bebidas", "unidad", 1350, "0", 2, "750200000054", "", 0, true},
    {"Papel higiénico 4 u", "Aseo", "paquete", 520, "25", 6, "750200000061", "", 4, true},
    {"Champú 400 ml", "Aseo", "unidad", 780, "3", 3, "750200000062", "", 0, true},
    {"Pasta dental", "Aseo", "unidad", 310, "19", 5, "750200000063", "", 0, true},
    {"Jabón de tocador", "Aseo", "unidad", 120, "60", 12, "750200000064", "12:110,24:100", 0, true},
    {"Cloro 1 L", "Aseo", "unidad", 260, "8", 4, "750200000065", "", 0, true},
    {"Bombillo LED 9 W", "Ferretería", "unidad", 480, "15", 5, "750200000071", "", 0, true},
    {"Pilas AA 4 u", "Ferretería", "paquete", 560, "6", 6, "750200000072", "", 4, true},
    {"Cinta aislante", "Ferretería", "unidad", 190, "27", 5, "", "", 0, true},
    {"Tornillos 3 mm", "Ferretería", "libra", 340, "4.75", 2, "", "", 0, true},
    {"Plátano burro", "", "libra", 45, "80", 20, "", "", 0, true},
    {"Boniato", "", "libra", 30, "0", 15, "", "", 0, true},
    {"Tamales", "", "unidad", 120, "10", 0, "", "", 0, true},
    {"Refresco de naranja (viejo)", "Bebidas", "unidad", 160, "0", 0, "750200000091", "", 0, false},
    {"Vela aromática", "Aseo", "unidad", 230, "5", 1, "", "", 0, false},
};

// The generator divides its index by 20, the length of this list, to pick the next kind after each
// full pass over the words. Keep the two equal when adding a word.
const char* const kWords[] = {"Arroz",   "Frijol",   "Aceite", "Harina", "Pasta", "Salsa",  "Jabón",
                              "Galleta", "Refresco", "Jugo",   "Café",   "Té",    "Queso",  "Yogur",
                              "Ají",     "Cebolla",  "Ajo",    "Maní",   "Miel",  "Vinagre"};
const char* const kKinds[] = {"criollo",   "especial", "de la casa", "importado", "extra",
                              "económico", "familiar", "fino",       "suave",     "fuerte"};
const char* const kSizes[] = {"250 g", "500 g", "1 kg", "355 ml", "1 L", "2 L", "paquete", "caja"};

// Turns "6:620,12:600" into two tiers: 620 each from 6 units and 600 each from 12. Empty text
// gives an empty array, because empty parts are skipped. Every pair must contain a colon, since
// the second part is read without a check, and text that is not a number would become 0.
Json tiersOf(const char* text) {
    Json tiers = Json::array();
    for (const QString& pair : QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        tiers.push_back(Json{{"min_quantity", parts[0].toInt()}, {"unit_price_cup", parts[1].toInt()}});
    }
    return tiers;
}

// Gives fixed and generated products the same columns, turning the "none" values of the callers
// into JSON null. Only goods sold by "kg" or "libra" allow fractions, so a new weighed unit has to
// be added to that test. A deactivated product is also kept out of the catalogue, as both columns
// take the same flag.
Json product(const std::string& business, const std::string& category, const std::string& name,
             const char* unit, int price, const Json& stock, int minStock, const char* barcode, Json tiers,
             int pack, bool active) {
    return Json{{"id", newId()},
                {"business_id", business},
                {"category_id", category.empty() ? Json(nullptr) : Json(category)},
                {"name", name},
                {"sku", *barcode ? Json(barcode) : Json(nullptr)},
                {"description", nullptr},
                {"unit", unit},
                {"allows_fraction", std::string(unit) == "kg" || std::string(unit) == "libra"},
                {"price_cup", price},
                {"stock_quantity", stock},
                {"min_stock", minStock},
                {"is_active", active},
                {"updated_at", "2026-11-01T09:00:00.000Z"},
                {"image_url", nullptr},
                {"show_in_catalog", active},
                {"pack_size", pack > 0 ? Json(pack) : Json(nullptr)},
                {"price_tiers", std::move(tiers)},
                {"discount_kind", nullptr},
                {"discount_value", nullptr},
                {"discount_ends_on", nullptr}};
}

} // namespace

// The hue advances 47 degrees per seed and wraps at 360, so neighbouring products get clearly
// different colours: seed 1 gives 47, seed 4 gives 188 and seed 8 gives 16. The same seed draws
// the same picture.
QByteArray demoProductPhoto(int seed) {
    const QColor base = QColor::fromHsv((seed * 47) % 360, 120, 220);
    QImage image(480, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 480, 480);
    background.setColorAt(0, base.lighter(130));
    background.setColorAt(1, base);
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.darker(170));
    painter.drawEllipse(QRectF(120, 110, 240, 260));
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(QRectF(170, 150, 70, 50));
    // The painter must let go of the image before it is encoded.
    painter.end();
    QByteArray jpeg;
    // The buffer writes straight into the byte array, which is what the caller receives.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 75);
    return jpeg;
}

// Rows are appended behind those of the demo shop, so the position constants such as kCola still
// point at the right products.
void seedDemoCatalogue(TestBackend& backend, const DemoShop& shop, int extraProducts) {
    const std::string business = sstr(shop.businessId);
    Json& categories = backend.table(QStringLiteral("categories"));
    std::map<std::string, std::string> categoryIds;
    // Starts from the categories already present, so "Bebidas" reuses the demo shop's row instead
    // of getting a second one.
    for (const Json& row : categories)
        categoryIds[row.value("name", std::string())] = row.value("id", std::string());
    // Returns the id for a name, adding the category to both the table and the map when it is new,
    // so later products find it. An empty name gives an empty id, which is then stored as a null
    // category.
    const auto categoryNamed = [&](const std::string& name) -> std::string {
        if (name.empty())
            return {};
        auto it = categoryIds.find(name);
        if (it != categoryIds.end())
            return it->second;
        const std::string id = newId();
        categories.push_back(Json{{"id", id}, {"business_id", business}, {"name", name}});
        categoryIds[name] = id;
        return id;
    };

    Json& products = backend.table(QStringLiteral("products"));
    for (const Shelf& shelf : kShelves)
        products.push_back(product(business, categoryNamed(shelf.category), shelf.name, shelf.unit,
                                   shelf.price, Json::parse(shelf.stock), shelf.minStock, shelf.barcode,
                                   tiersOf(shelf.tiers), shelf.pack, shelf.active));

    // The last entry is empty on purpose of the rotation: one generated product in five has no
    // category.
    const std::string bulk[] = {categoryNamed("Bebidas"), categoryNamed("Conservas"), categoryNamed("Aseo"),
                                categoryNamed("Ferretería"), std::string()};
    for (int i = 0; i < extraProducts; ++i) {
        // Words, kinds and sizes advance at different rates so that the names mix, and the running
        // number keeps each one unique. Index 27 takes word 7, kind 1 and size 3: "Galleta
        // especial 355 ml n.º 28".
        const QString name = QStringLiteral("%1 %2 %3 n.º %4")
                                 .arg(QString::fromUtf8(kWords[i % std::size(kWords)]),
                                      QString::fromUtf8(kKinds[(i / 20) % std::size(kKinds)]),
                                      QString::fromUtf8(kSizes[(i / 7) % std::size(kSizes)]))
                                 .arg(i + 1);
        // One product in three has a barcode, with the index padded to nine digits: index 3 gives
        // "7503000000003". At 13 digits these cannot collide with the 12-digit codes of the fixed
        // lists.
        const std::string barcode =
            i % 3 == 0 ? sstr(QStringLiteral("7503%1").arg(i, 9, 10, QLatin1Char('0'))) : std::string();
        // Prices run from 20 to 2519 and stock from 0 to 119, against a minimum of 5. Index 100
        // costs 20 + 3700 % 2500 = 1220 and has 1300 % 120 = 100 in stock. Every 17th product is
        // exhausted and every 97th is inactive, starting with index 0, which is both.
        products.push_back(product(business, bulk[i % std::size(bulk)], sstr(name), "unidad",
                                   20 + (i * 37) % 2500, Json(i % 17 == 0 ? 0 : (i * 13) % 120), 5,
                                   barcode.c_str(), Json::array(), 0, i % 97 != 0));
    }
}

void addDemoPhotos(TestBackend& backend, const DemoShop& shop) {
    int seed = 0;
    for (Json& row : backend.table(QStringLiteral("products"))) {
        // Skipped before the counter moves, so products of other businesses do not shift which
        // ones get a photo.
        if (row.value("business_id", std::string()) != sstr(shop.businessId))
            continue;
        // Every third product has a photo, as in a shop that takes its time with them.
        if (seed++ % 3 != 0 || seed > 3 * 40)
            continue;
        // Business and product id together make the object path, so no two products share a photo.
        const QString path =
            shop.businessId + QLatin1Char('/') + qstr(row["id"].get<std::string>()) + QStringLiteral(".jpg");
        backend.putObject(path, demoProductPhoto(seed));
        // The query suffix belongs only to the address, not to the stored object's path. The
        // address begins with the backend's current URL, so it has to be rewritten when the
        // backend later listens on another port.
        row["image_url"] = sstr(backend.url() + QStringLiteral("/storage/v1/object/public/productos/") +
                                path + QStringLiteral("?v=1"));
    }
}

} // namespace verallo
