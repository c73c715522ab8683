// One keystroke in the catalogue's design editor: the slogan grows by a letter, the live preview takes the
// new design and is drawn again, with six featured products, a cover and a logo, at the width of the
// editor's preview column. Beside it, in the same run, the same keystroke with the texts alone: the design
// taken and laid out, and only its texts drawn. Prints both medians, their ratio, and whether the keystroke
// stays under one frame (16 ms) at no more than 1.5 times the texts alone.

#include "bench_support.h"
#include "features/catalog_design/data/design_products.h"
#include "features/catalog_design/ui/catalog_preview.h"
#include "features/products/data/product_image_cache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <vector>

using namespace verallo;
using bench::median;

namespace {

constexpr int kWidth = 372;
constexpr int kRounds = 200;
constexpr double kFrameMs = 16.0;
constexpr double kGoalRatio = 1.5;
const QString kBase = QStringLiteral("https://api.example.com");

QImage picture(QSize size, QColor from, QColor to) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient blend(0, 0, size.width(), size.height());
    blend.setColorAt(0, from);
    blend.setColorAt(1, to);
    painter.fillRect(image.rect(), blend);
    return image;
}

QString address(const QString& path) {
    return kBase + QStringLiteral("/storage/v1/object/public/productos/b-1/") + path;
}

CatalogPreviewSpec designWithSixFeatured() {
    CatalogPreviewSpec spec;
    CatalogTheme& theme = spec.theme;
    theme.palette = QStringLiteral("mercado");
    theme.cover = address(QStringLiteral("brand/portada-1.jpg"));
    theme.logo = address(QStringLiteral("brand/logo-1.jpg"));
    theme.announcement = QStringLiteral("Envío gratis en el Vedado los sábados");
    theme.social = {{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/bodegaelsol")},
                    {QStringLiteral("tiktok"), QStringLiteral("https://www.tiktok.com/@bodegaelsol")}};
    WeekHours week;
    week.fill(DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")});
    theme.hours = week;
    theme.showStock = true;
    QList<Product> products;
    for (int i = 0; i < 6; ++i) {
        LocalProduct row;
        row.id = QStringLiteral("p-%1").arg(i);
        row.name = QStringLiteral("Producto destacado número %1 de la bodega").arg(i + 1);
        row.priceCup = Decimal(1250 + 375 * i);
        row.stockQuantity = Decimal(2 + i);
        row.imageUrl = address(QStringLiteral("p-%1.jpg").arg(i));
        products.append(Product(row, Decimal(0), {}));
        theme.featured.append(row.id);
    }
    theme.productTags = {{QStringLiteral("p-1"), QStringLiteral("best")}};
    spec.items = previewItems(theme, products);
    spec.businessName = QStringLiteral("Bodega El Sol");
    spec.description = QStringLiteral("Víveres, bebidas y aseo para el barrio desde 1998.");
    spec.categories = {QStringLiteral("Bebidas"), QStringLiteral("Granos"), QStringLiteral("Aseo")};
    spec.now = QDateTime(QDate(2026, 12, 15), QTime(11, 0));
    return spec;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto cache = std::make_shared<ProductImageCache>(kBase);
    CatalogPreviewSpec spec = designWithSixFeatured();
    // Every picture in memory already, at the widths the preview asks for.
    const int card = (kWidth - 24 - 8) / 2;
    cache->insert(*spec.theme.cover, kWidth * 2,
                  picture({kWidth * 2, 240}, QColor(0xE8, 0x59, 0x0C), QColor(0xF0, 0x8C, 0x00)));
    cache->insert(*spec.theme.logo, 88,
                  picture({88, 88}, QColor(0x2F, 0x9E, 0x44), QColor(0x0B, 0x72, 0x85)));
    for (const PreviewItem& item : spec.items)
        for (const int width : {card * 2, 76})
            cache->insert(*item.imageUrl, width,
                          picture({width, width}, QColor(0xD6, 0x33, 0x6C), QColor(0x18, 0x64, 0xAB)));

    CatalogPreview preview(cache);
    preview.resize(kWidth, preview.heightForWidth(kWidth));
    CatalogPreview textsPreview(cache);
    textsPreview.resize(kWidth, textsPreview.heightForWidth(kWidth));
    QImage canvas(kWidth, 2000, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> keystrokes;
    std::vector<double> textsAlone;
    std::vector<double> layouts;
    const QString slogan = QStringLiteral("Lo fresco del barrio, a tu puerta cada mañana");
    int images = 0;
    for (int round = 0; round < kRounds; ++round) {
        spec.theme.tagline = slogan.left(1 + round % slogan.size());
        QElapsedTimer timer;
        timer.start();
        preview.setSpec(spec);
        preview.ops();
        layouts.push_back(double(timer.nsecsElapsed()) / 1e6);
        {
            QPainter painter(&canvas);
            preview.render(painter, kWidth);
        }
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);

        // The same keystroke with the texts alone: the design taken, laid out, and only its texts drawn.
        timer.restart();
        textsPreview.setSpec(spec);
        {
            QPainter painter(&canvas);
            textsPreview.render(painter, kWidth, true);
        }
        textsAlone.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QList<PreviewOp>& ops = preview.ops();
        if (round == 0)
            for (const PreviewOp& op : ops)
                images += op.kind == PreviewOp::Kind::Image;
    }
    const double keystroke = median(keystrokes);
    const double texts = median(textsAlone);
    const double ratio = texts > 0 ? keystroke / texts : 0;
    std::printf("catalogue preview, %d rounds, %d px wide, %d pictures drawn\n", kRounds, kWidth, images);
    std::printf("keystroke (design taken, laid out, drawn): median %.3f ms\n", keystroke);
    std::printf("  of which taking the design and laying it out: median %.3f ms\n", median(layouts));
    std::printf("the same keystroke, texts alone (baseline): median %.3f ms\n", texts);
    std::printf("ratio %.2f; goal: under %.0f ms and at most %.1f times the texts: %s\n", ratio, kFrameMs,
                kGoalRatio, keystroke < kFrameMs && ratio <= kGoalRatio ? "met" : "not met");
    return 0;
}
