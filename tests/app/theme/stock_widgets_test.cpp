#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/combo_field.h"
#include "support/contrast.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

struct Look {
    const char* name;
    Brightness brightness;
    bool highContrast;
};

const Look kLooks[] = {{"light", Brightness::Light, false},
                       {"dark", Brightness::Dark, false},
                       {"light high contrast", Brightness::Light, true},
                       {"dark high contrast", Brightness::Dark, true}};

// The colour that covers most of `image`: what a widget is filled with.
QColor mainColour(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first);
}

// How many pixels of `image` are exactly `colour`: the cores of glyphs drawn in it.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor::fromRgb(image.pixel(x, y)) == colour;
    return count;
}

class StockWidgets : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override { applyTheme(buildTheme(GetParam().brightness, GetParam().highContrast)); }
    void TearDown() override { applyTheme(buildTheme(Brightness::Light, false)); }
};

// The toolkit's own pop-ups (menus, the list of a choice field, tool tips) and scroll bars take the theme
// in every look, so none stays light in the dark.
TEST_P(StockWidgets, PopUpsAndScrollBarsAreDrawnInTheTheme) {
    const QColor card = AppColors::card();

    QMenu menu;
    menu.addAction(QStringLiteral("Editar"));
    menu.addAction(QStringLiteral("Borrar"));
    menu.popup(QPoint(0, 0));
    EXPECT_EQ(mainColour(menu.grab().toImage()), card);
    menu.hide();

    ComboField combo;
    combo.addItems({QStringLiteral("La Habana"), QStringLiteral("Matanzas")});
    combo.resize(240, 52);
    combo.show();
    combo.showPopup();
    QWidget* list = combo.view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(mainColour(list->grab().toImage()), card);
    combo.hidePopup();
    // The field itself: the card colour inside a rounded edge, the placeholder while nothing is chosen.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(mainColour(combo.grab().toImage()), card);
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("Elige…"));

    QToolTip::showText(QPoint(0, 0), QStringLiteral("Quitar invitación"));
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            tip = top;
    ASSERT_NE(tip, nullptr);
    const QImage tipShot = tip->grab().toImage();
    EXPECT_EQ(mainColour(tipShot), card);
    EXPECT_GE(contrastRatio(tip->palette().color(tip->foregroundRole()), mainColour(tipShot)), 4.5);
    QToolTip::hideText();

    // A scroll bar lies over what it scrolls: its groove is not painted, its handle reads against the page.
    QWidget page;
    page.setAutoFillBackground(true);
    page.resize(200, 200);
    auto* scroll = new QScrollArea(&page);
    scroll->setGeometry(page.rect());
    auto* tall = new QWidget;
    tall->setFixedSize(180, 1000);
    scroll->setWidget(tall);
    page.show();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QImage barShot = page.grab(bar->geometry().translated(scroll->pos())).toImage();
    EXPECT_EQ(mainColour(barShot), QColor(AppColors::background()));
}

// The style sheet colours text buttons in the accent; one that warns keeps the warning colour it asks for.
TEST_P(StockWidgets, ATextButtonThatWarnsIsDrawnInTheWarningColour) {
    QPushButton plain(QStringLiteral("Ver todo"));
    plain.setProperty("variant", QStringLiteral("text"));
    QPushButton warning(QStringLiteral("Falta la tasa de EUR · Ponerla"));
    warning.setProperty("variant", QStringLiteral("text"));
    warning.setProperty("tone", QStringLiteral("warning"));
    const QImage plainImage = plain.grab().toImage(), warningImage = warning.grab().toImage();
    EXPECT_GT(pixelsOf(plainImage, AppColors::accent()), 0);
    EXPECT_GT(pixelsOf(warningImage, AppColors::warning()), 0);
    EXPECT_EQ(pixelsOf(warningImage, AppColors::accent()), 0);
}

// An "off" switch is still a control one can see: its thumb stands out of its track in every look.
TEST_P(StockWidgets, AnOffSwitchShowsItsThumb) {
    QCheckBox toggle;
    toggle.setProperty("switch", true);
    toggle.setChecked(false);
    toggle.resize(toggle.sizeHint());
    const QImage image = toggle.grab().toImage();
    EXPECT_GT(pixelsOf(image, AppColors::secondaryLabel()), 0);
    EXPECT_GE(contrastRatio(AppColors::secondaryLabel(), AppColors::track()), 3.0);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, StockWidgets, ::testing::ValuesIn(kLooks), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.name);
    return name.replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
});

} // namespace
