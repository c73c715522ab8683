/*
 * Checks the helpers that look for amounts cut off when texts are at their largest. The first test
 * fixes which texts count as amounts. The second lays out a row that fits at normal size, runs the
 * check on it, then widens the labels and expects no findings.
 */
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/text_line.h"
#include "support/event_loop.h"

#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(LargestText, AmountsQuantitiesAndNumbersMustReadWholeWhileNamesMayBeCut) {
    struct Case {
        const char* text;
        bool amount;
    };
    // A number alone does not make an amount: "3,5 kg" counts, while "Café molido 250 g" and "1
    // venta sin enviar" do not. The texts hold accents and a true minus sign, hence `fromUtf8`.
    for (const Case& c :
         {Case{"1.950 CUP", true}, Case{"−160 CUP", true}, Case{"Total 1.250 CUP", true},
          Case{"24 unidades", true}, Case{"3,5 kg", true}, Case{"N.º 1234", true}, Case{"Hoy · 14:30", true},
          Case{"2,50 USD", true}, Case{"Café molido 250 g", false}, Case{"Refresco de cola 355 ml", false},
          Case{"1 venta sin enviar", false}, Case{"Detergente en polvo", false}, Case{"Mis ventas", false}})
        EXPECT_EQ(readsAsAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

// A box that holds its price at the normal size and not at the largest: the check names the price the kit
// cut and the label Qt clipped, and leaves the cut name alone.
TEST(LargestText, TheCheckFindsAPriceCutOnlyOnceTheTextsGrow) {
    // The theme comes first because the text style below is read from it.
    applyTheme(buildTheme(Brightness::Light, false));
    QWidget window;
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    const TextStyle body = appTextTheme().bodyMedium;
    auto* price = new TextLine(QStringLiteral("1.950 CUP"), body.font, body.color);
    QLabel* total = oneLineLabel(QStringLiteral("12.480 CUP"), body);
    auto* name = new TextLine(QStringLiteral("Detergente en polvo de lavado a mano, bolsa grande"), body.font,
                              body.color);
    // Measured at normal size, with 4 pixels to spare: enough now, too little once the text grows.
    for (QWidget* part : std::initializer_list<QWidget*>{price, total})
        part->setFixedWidth(part->sizeHint().width() + 4);
    // Too narrow for this long name even at normal size, so a check that looked at names would
    // report a third entry.
    name->setFixedWidth(120);
    row->addWidget(price);
    row->addWidget(total);
    row->addWidget(name);
    window.resize(420, 60);
    window.show();
    settleLayouts();

    const QStringList cut = amountsCutAtLargestText(&window);
    ASSERT_EQ(cut.size(), 2) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cut[0].contains(QStringLiteral("'1.950 CUP'"))) << cut[0].toStdString();
    EXPECT_TRUE(cut[1].startsWith(QStringLiteral("label"))) << cut[1].toStdString();
    EXPECT_TRUE(cut[1].contains(QStringLiteral("'12.480 CUP'"))) << cut[1].toStdString();
    // The check changes the text size for the whole application while it runs. These two lines
    // make sure it puts the size back and that the price reads whole again.
    EXPECT_EQ(textScale(), 1.0) << "the size is back";
    EXPECT_EQ(price->shownText(), QStringLiteral("1.950 CUP"));

    // At 200 pixels both amounts fit at the largest size too, though the name is still cut.
    for (QWidget* part : std::initializer_list<QWidget*>{price, total})
        part->setFixedWidth(200);
    settleLayouts();
    EXPECT_TRUE(amountsCutAtLargestText(&window).isEmpty());
}

} // namespace
