/*
 * Builds a Shell over a router of made-up pages, and a separate page of table parts, and saves
 * pictures of both in light and dark. The fixture applies the theme before a test creates widgets;
 * the test then lays them out, lets Qt process pending events, renders and saves a PNG. A picture
 * that comes out in one colour fails, which catches a page that painted nothing. The page builders
 * return widgets without a parent, so the layout or router that receives them takes them over.
 */
#include "gallery_support.h"

#include "app/router/router.h"
#include "app/shell/shell.h"
#include "app/shell/tab_fade.h"
#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_line.h"
#include "app/ui/verallo_intro.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;
using namespace verallo::test;

namespace verallo {
// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in Brightness's own
// namespace rather than in the anonymous one below. Without it a failing case would report the
// parameter as a raw value.
void PrintTo(Brightness brightness, std::ostream* out) {
    *out << (brightness == Brightness::Dark ? "dark" : "light");
}
} // namespace verallo

namespace {

const std::vector<VrCol> kColumns = {
    {QStringLiteral("Producto"), 3, std::nullopt},
    {QStringLiteral("Categoría"), 2, std::nullopt},
    {QStringLiteral("Precio"), 1, 110, true},
    {QStringLiteral("Stock"), 1, 90, true},
};

QWidget* pills() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new VrPill(QStringLiteral("Todos"), true, [] {}));
    layout->addWidget(new VrPill(
        QStringLiteral("Agotados"), false, [] {}, VrIcons::inventory));
    layout->addWidget(new VrPill(QStringLiteral("Con descuento"), false, [] {}));
    layout->addStretch(1);
    return row;
}

// Marks the row whose index equals the argument: productTable(1) selects Frijoles negros, and a
// number outside 0 to 5 selects no row. The three arrays run in parallel, so a new product needs
// an entry in each of them and a higher loop bound.
VrTableCard* productTable(int selected) {
    auto* list = new VrRowList;
    const char* names[] = {"Arroz blanco 1 kg",     "Frijoles negros",
                           "Aceite de girasol 1 L", "Azúcar refino",
                           "Café molido 250 g",     "Detergente en polvo de lavado a mano, bolsa grande"};
    const char* categories[] = {"Granos", "Granos", "Aceites", "Dulces", "Bebidas", "Limpieza"};
    const char* prices[] = {"320,00", "410,00", "990,00", "280,00", "1.250,00", "760,00"};
    for (int i = 0; i < 6; ++i) {
        const auto body = appTextTheme().bodyMedium;
        // The row at index 2 shows a badge in place of a figure; the others get 3, 15, 39, 51 and
        // 63 from 12 * i + 3. The cast makes both branches of the conditional agree on a QWidget
        // pointer.
        auto* stock = i == 2
                          ? static_cast<QWidget*>(new VrBadge(QStringLiteral("Agotado"), AppColors::danger()))
                          : oneLineLabel(QString::number(12 * i + 3), body);
        auto* name = new TextLine(QString::fromUtf8(names[i]), body.font, body.color);
        name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* category = new TextLine(QString::fromUtf8(categories[i]), body.font, body.color);
        category->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The cells must come in the order of kColumns: name, category, price, stock. The header
        // is built from the same list.
        list->addRow(new VrTableRow(
            {.columns = kColumns,
             .cells = {name, category, oneLineLabel(QString::fromUtf8(prices[i]), body), stock},
             .onTap = [] {},
             .selected = i == selected,
             .semanticLabel = QString::fromUtf8(names[i])}));
    }
    return new VrTableCard(new VrTableHeader(kColumns), list);
}

QWidget* tablePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);
    column->addWidget(new VrHeader(QStringLiteral("Productos"), QStringLiteral("6 productos en 5 categorías"),
                                   {new KeyButton({.label = QStringLiteral("Agregar producto"),
                                                   .onPressed = [] {},
                                                   .icon = VrIcons::add,
                                                   .compact = true})}));
    column->addWidget(pills());
    column->addWidget(productTable(1), 1);
    return page;
}

QWidget* placeholder(const QString& title) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(12);
    auto title_style = appTextTheme().headlineSmall;
    column->addWidget(oneLineLabel(title, title_style));
    auto body = appTextTheme().bodyMedium;
    body.color = AppColors::secondaryLabel();
    column->addWidget(plainLabel(QStringLiteral("Aquí va la pantalla de esta sección."), body));
    column->addWidget(
        new KeyCard(oneLineLabel(QStringLiteral("Ventas de hoy: 12.450,00 CUP"), appTextTheme().bodyLarge),
                    nullptr, QMargins(18, 18, 18, 18), QMargins(), QString(), KeyCardKind::List));
    column->addStretch(1);
    return page;
}

// The six routes lie in one ShellRoute, whose last argument wraps their pages in a Shell.
// /productos shows the table, the other five a placeholder with their title.
std::unique_ptr<Router> shellRouter(const QString& initial) {
    RouterConfig config;
    config.initialLocation = initial;
    // A function that makes page builders. The inner lambda captures the title by value, because
    // the router calls it after this function has returned.
    auto page = [](QString title) { return [title](const RouteMatch&) { return placeholder(title); }; };
    config.routes = {ShellRoute{
        {
            Route::page("/inicio", page(QStringLiteral("Inicio"))),
            Route::page("/venta", page(QStringLiteral("Vender"))),
            Route::page("/productos", [](const RouteMatch&) { return tablePage(); }),
            Route::page("/inventario", page(QStringLiteral("Inventario"))),
            Route::page("/mas", page(QStringLiteral("Mi negocio"))),
            Route::page("/ventas", page(QStringLiteral("Mis ventas"))),
        },
        [](Router& router, QWidget* branches) -> QWidget* { return new Shell(router, branches); }}};
    return std::make_unique<Router>(std::move(config));
}

class ShellGallery : public ::testing::TestWithParam<Brightness> {
protected:
    void SetUp() override {
        // The theme has to be in place before widgets are made, since builders such as
        // productTable read text styles and colours while constructing. The two resets below clear
        // state that lives outside the fixture and could carry over from an earlier test in the
        // same process.
        applyTheme(buildTheme(GetParam(), false));
        Shell::resetFirstFrameWorkForTesting();
        resetIntroPlayedForTesting();
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    // Puts the light theme back so that a dark run does not colour the tests after it.
    void TearDown() override { applyTheme(buildTheme(Brightness::Light, false)); }

    QString name() const {
        return GetParam() == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
    }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

} // namespace

// Each round opens a fresh router at one location and size and writes one picture, for example
// shell-help-dark.png. EXPECT lets the remaining shots go on after a bad picture, while a missing
// Shell ends the test because the help step needs it.
TEST_P(ShellGallery, ShellWideAndNarrow) {
    struct Shot {
        QString file;
        QSize size;
        QString location;
        bool help;
    };
    const Shot shots[] = {
        {QStringLiteral("shell-wide"), {1280, 800}, QStringLiteral("/productos"), false},
        {QStringLiteral("shell-wide-inicio"), {1280, 800}, QStringLiteral("/inicio"), false},
        {QStringLiteral("shell-help"), {1280, 800}, QStringLiteral("/venta"), true},
        {QStringLiteral("shell-narrow"), {420, 800}, QStringLiteral("/inicio"), false},
        {QStringLiteral("shell-narrow-productos"), {420, 800}, QStringLiteral("/productos"), false},
    };
    for (const auto& shot : shots) {
        auto router = shellRouter(shot.location);
        router->resize(shot.size);
        router->show();
        QCoreApplication::processEvents();
        auto* shell = router->findChild<Shell*>();
        ASSERT_NE(shell, nullptr);
        if (shot.help) {
            shell->showHelp();
            // Jumps to the end of the opening transition, so the dialog is drawn in its final
            // state without waiting for real time to pass.
            shell->helpDialog()->transition()->setCurrentTime(SoftDialog::kTransitionMs);
            QCoreApplication::processEvents();
        }
        const QImage image = renderAt(router.get(), 2);
        const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, shot.file, name());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_FALSE(isOneColour(image, 3));
        const QString base = QStringLiteral("%1/%2-%3").arg(dir, shot.file, name());
        // Has to run before router.reset(), which destroys the shell that the dialog pointer comes
        // from.
        expectNoAmountCut(router.get(), base, base, shot.help ? shell->helpDialog() : nullptr, true);
        router.reset();
        // Objects handed to deleteLater go away now, before the next round creates another shell;
        // a plain processEvents outside an event loop may leave them waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(ShellGallery, TableKit) {
    QWidget page;
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(
        new VrHeader(QStringLiteral("Mis ventas"),
                     QStringLiteral("Un subtítulo largo que se corta cuando no cabe en el espacio"),
                     {new KeyButton({.label = QStringLiteral("Exportar"),
                                     .onPressed = [] {},
                                     .variant = KeyVariant::Secondary,
                                     .compact = true})}));
    column->addWidget(pills());
    auto* badges = new QHBoxLayout;
    badges->addWidget(new VrBadge(QStringLiteral("Pagada"), AppColors::success(), VrIcons::check));
    badges->addWidget(new VrBadge(QStringLiteral("Pendiente"), AppColors::warning()));
    badges->addWidget(new VrBadge(QStringLiteral("Anulada"), AppColors::danger(), VrIcons::close));
    auto* cut = new VrBadge(QStringLiteral("Un estado con un nombre muy largo"), AppColors::accent());
    // A fixed 120 pixels puts the long label under pressure, so the picture shows what a badge
    // does with too little room.
    cut->setFixedWidth(120);
    badges->addWidget(cut);
    badges->addStretch(1);
    column->addLayout(badges);
    auto* table = productTable(1);
    // 38 + 6 * 52 + 2 comes to 352 pixels. The 6 is the row count of productTable and has to
    // change with it.
    table->setFixedHeight(38 + 6 * 52 + 2);
    column->addWidget(table);
    page.resize(900, 620);
    page.show();
    QCoreApplication::processEvents();
    const QImage image = renderAt(&page, 2);
    const QString file = QStringLiteral("%1/table-kit-%2.png").arg(dir, name());
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    EXPECT_FALSE(isOneColour(image, 3));
}

// The lambda names the cases, as in Themes/ShellGallery.TableKit/dark; GoogleTest wants such names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Themes, ShellGallery, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const auto& info) { return info.param == Brightness::Dark ? "dark" : "light"; });
