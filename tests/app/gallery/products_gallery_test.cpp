/*
 * Draws the price tiers section of a product, closed, open and with five rows, once in each theme.
 * No backend or database takes part: the test builds the tiers, hands them to the section through
 * showLoaded and saves the rendered page. The theme is the test parameter, applied before any
 * widget exists.
 */
#include "gallery_support.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/money/decimal.h"
#include "core/providers.h"
#include "features/products/ui/product_price_tiers_section.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class ProductsGallery : public ::testing::TestWithParam<Brightness> {
protected:
    void SetUp() override {
        applyTheme(buildTheme(GetParam(), false));
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    // The theme outlives the fixture, so the dark run must put light back.
    void TearDown() override { applyTheme(buildTheme(Brightness::Light, false)); }

    QString name() const {
        return GetParam() == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    // Nobody signed in: the section loads nothing and shows what it is given.
    ProviderContainer container{{membershipProvider.overrideWithValue(std::nullopt)}};
};

} // namespace

TEST_P(ProductsGallery, PriceTiersSection) {
    struct Shot {
        QString file;
        bool open;
        int rows;
    };
    const Shot shots[] = {{QStringLiteral("price-tiers-closed"), false, 2},
                          {QStringLiteral("price-tiers-open"), true, 2},
                          {QStringLiteral("price-tiers-full"), true, 5}};
    for (const Shot& shot : shots) {
        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        auto* section = new ProductPriceTiersSection(container, QStringLiteral("p-1"), Decimal(180));
        QList<PriceTier> tiers;
        // Quantities climb by 6 while prices fall by 10: two rows give 6 at 170 and 12 at 160, and
        // five end with 30 at 130, all below the base price of 180.
        for (int i = 0; i < shot.rows; ++i)
            tiers.append(PriceTier{Decimal(6 * (i + 1)), Decimal(170 - 10 * i)});
        section->showLoaded(tiers);
        // Index 4 is the fifth and last row, so it exists only in the full shot. Its loaded 30 is
        // replaced by a text with a decimal comma.
        if (shot.rows == 5)
            section->minField(4)->setText(QStringLiteral("2,5"));
        section->setOpen(shot.open);
        // The layout makes the section a child of the page, which deletes it at the end of each
        // round.
        column->addWidget(section);
        column->addStretch(1);
        page.resize(440, shot.open ? 640 : 140);
        page.show();
        QCoreApplication::processEvents();
        const QImage image = renderAt(&page, 2);
        const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, shot.file, name());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // One theme is enough for the cut-off check. Removing four characters drops ".png" and
        // leaves the base name.
        if (GetParam() == Brightness::Light)
            expectNoAmountCut(&page, file.chopped(4), file);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ProductsGallery, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const auto& info) { return info.param == Brightness::Dark ? "dark" : "light"; });
