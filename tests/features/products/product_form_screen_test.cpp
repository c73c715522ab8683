/*
 * Drives the real product form in a window against the test backend, from typing and clicking to
 * the rows that end up on the server. The fixture builds a container whose photo picker and camera
 * are replaced, and open() puts one form at a time on it and waits until its data are ready.
 * Saving, looking up codes and dialogs finish in later turns of the event loop, so tests wait with
 * runUntil before they check. Navigation is only recorded, in closes and pushed, except in the
 * router test, which runs the form inside a Router.
 */
#include "products_ui_fixture.h"
#include "sample_jpeg.h"

#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/shake.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/ui/category_field.h"
#include "features/products/ui/cost_history_screen.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/product_discount_section.h"
#include "features/products/ui/product_form_screen.h"
#include "features/products/ui/product_photo_picker.h"
#include "features/products/ui/product_price_tiers_section.h"
#include "features/products/ui/product_thumb.h"
#include "features/products/ui/unit_picker.h"
#include "features/scanner/data/camera_scanner.h"
#include "features/scanner/ui/scanner_page.h"
#include "support/backend/barcode_procedures.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace verallo;
using namespace verallo::test;

namespace {

// The gallery of this test: always the same photo.
class GalleryPicker : public ImagePicker {
public:
    // Even without a camera, the photo button leads to a dialog, where the first test presses
    // "gallery".
    bool hasCamera() const override { return false; }
    // The source and the limits are ignored, so a test gets the same bytes whatever the form asks
    // for.
    QCoro::Task<std::optional<QByteArray>> pick(QWidget*, PhotoSource, PhotoLimits) override {
        co_return sampleJpeg();
    }
};

// A camera that sees one code as soon as it is opened.
class CodeCamera : public CameraScanner {
public:
    explicit CodeCamera(QString code) : m_code(std::move(code)) {}
    void start() override {
        // The signal is queued, so it arrives after start() has returned and the caller has
        // finished its own setup. With this as the context object, Qt drops the call if the camera
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { emit detected({m_code}); }, Qt::QueuedConnection);
    }
    // There is no picture to show, so the scanner page has to work with a null preview.
    QWidget* preview() override { return nullptr; }
    bool hasTorch() const override { return false; }
    bool isTorchOn() const override { return false; }
    void setTorch(bool) override {}

private:
    QString m_code;
};

// Keeps at most one form open on the shared container. Anything the form would do to the outside,
// such as closing or opening another page, is written down here for the test to read.
class ProductFormScreenTest : public ProductsUiTest {
protected:
    void SetUp() override {
        ProductsUiTest::SetUp();
        // The barcode procedures and the exchange rates are put in the backend before the
        // container exists, so the first form that reads them finds them there.
        installBarcodeProcedures(backend);
        seedDemoRates(backend, shop);
        // The form reads these providers through the container, so the overrides have to be in
        // place before open(). The scanner factory makes a new camera each time it is called,
        // always with the same code, which is also the one the barcode tests type.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync),
            imagePickerProvider.overrideWithValue(
                std::shared_ptr<ImagePicker>(std::make_shared<GalleryPicker>())),
            cameraScannerFactoryProvider.overrideWithValue(CameraScannerFactory([] {
                return std::unique_ptr<CameraScanner>(std::make_unique<CodeCamera>("7501000000107"));
            }))});
        membership();
        window->resize(480, 900);
    }
    void TearDown() override {
        // The form was built on the container and is a child of the window, so it goes before the
        // base class takes its turn. If it is already gone the QPointer is null, and deleting null
        // does nothing.
        delete screen.data();
        ProductsUiTest::TearDown();
    }

    // Replaces the form that is open and starts the records again, so a reference returned by an
    // earlier call must not be used afterwards. Without an id the form is for a new product; with
    // one it edits that product.
    ProductFormScreen& open(std::optional<QString> id = std::nullopt) {
        delete screen.data();
        closes = 0;
        pushed.clear();
        // The callbacks only take notes. A form that asks to be closed therefore stays where it
        // is, and a test can go on typing in it after closes has grown.
        screen = new ProductFormScreen(
            *container, std::move(id),
            ProductFormNavigation{[this] { ++closes; }, [this](const QString& to) { pushed << to; }},
            window.get());
        screen->setGeometry(window->rect());
        screen->show();
        // A form is ready when the rates and the payment settings are in and, when editing, the
        // product too. The container is flushed on each try so that pending provider changes reach
        // the form. A timeout fails the test but does not stop it, as this is an EXPECT.
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return screen->flow()->fxReady() && container->read(paymentConfigProvider).hasValue() &&
                   (!screen->flow()->isEditing() || screen->flow()->isLoaded());
        }));
        return *screen;
    }

    // Looks the field up in the form that is open now, so it stays right after a second open().
    // The field has to exist: an existing product has no InitialStock field, and asking for it
    // here would dereference null.
    QLineEdit* edit(FormField field) { return screen->field(field)->edit(); }

    // Selecting everything first makes the new text replace the old. Real key events are sent so
    // that the form sees an edit by the user. An empty text sends no keys and leaves the old
    // content in place.
    void type(FormField field, const QString& text) {
        edit(field)->setFocus();
        edit(field)->selectAll();
        QTest::keyClicks(edit(field), text);
    }

    // Returns the first product on the server with this name, or an empty string when there is
    // none, which is how tests tell whether a save arrived.
    QString idNamed(const QString& name) {
        for (const Json& row : backend.table(QStringLiteral("products")))
            if (row["name"] == sstr(name))
                return qstr(row["id"].get<std::string>());
        return {};
    }

    // QApplication::focusWidget() is null while no window is active, so tests that follow the
    // focus need this first. It waits at most half a second and reports nothing if the window
    // never becomes active.
    void activate() {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        runUntil([&] { return QApplication::activeWindow() == window.get(); },
                 std::chrono::milliseconds(500));
    }

    // The window is the form's parent and may delete it, in which case the QPointer becomes null
    // by itself.
    QPointer<ProductFormScreen> screen;
    int closes = 0;
    QStringList pushed;
};

// Follows one product through its life: typed with a photo, saved, opened again by its id, and
// given a price for larger quantities.
TEST_F(ProductFormScreenTest, ANewProductIsSavedOnlineWithItsPhotoAndThenGetsItsTiers) {
    ProductFormScreen& form = open();
    EXPECT_EQ(form.flow()->title(), "Agregar producto");
    EXPECT_EQ(form.photoCaption()->text(), "Añadir foto (aparece en el catálogo)");
    EXPECT_FALSE(form.enhanceButton()->isVisible());
    // On a new product the catalogue switch is on but cannot be changed; on an existing one it
    // can.
    EXPECT_FALSE(form.catalogSwitch()->isEnabled());
    EXPECT_TRUE(form.catalogSwitch()->isChecked());
    EXPECT_FALSE(form.linksSection()->isVisible());

    type(FormField::Name, QStringLiteral("Cafe Serrano"));
    type(FormField::Price, QStringLiteral("650"));
    type(FormField::InitialStock, QStringLiteral("24"));
    QTest::mouseClick(form.photoButton(), Qt::LeftButton);
    press(dialog(), "gallery");
    ASSERT_TRUE(runUntil([&] { return form.flow()->photoBytes().has_value(); }));
    EXPECT_TRUE(form.thumb()->showsPhoto());
    EXPECT_EQ(form.photoCaption()->text(), "Toca para cambiar la foto");
    EXPECT_TRUE(form.enhanceButton()->isVisible());
    // Kept to show that a failed enhancement leaves the very same bytes in the form.
    const std::optional<QByteArray> picked = form.flow()->photoBytes();
    QTest::mouseClick(form.enhanceButton(), Qt::LeftButton);
    // The sample is a flat picture: the model finds no object in it, and the photo stays as picked.
    ASSERT_TRUE(runUntil([&] { return message().startsWith("No se pudo mejorar esta foto."); }));
    EXPECT_FALSE(form.flow()->isEnhancing());
    EXPECT_TRUE(form.enhanceButton()->isEnabled());
    EXPECT_EQ(form.flow()->photoBytes(), picked);

    // Calls the button's handler directly instead of clicking it. The save goes on in the event
    // loop, and the form asks to be closed once it is done.
    form.saveButton()->spec().onPressed();
    ASSERT_TRUE(runUntil([&] { return closes == 1; }));
    EXPECT_EQ(form.saveButton()->spec().label, "Guardado");
    EXPECT_EQ(form.saveButton()->spec().variant, KeyVariant::Success);
    EXPECT_FALSE(message().startsWith("Producto guardado")) << "nothing to note";
    const QString id = idNamed(QStringLiteral("Cafe Serrano"));
    ASSERT_FALSE(id.isEmpty());
    // idNamed() has just found this product, so the search does not run to the end and the
    // iterator can be dereferenced.
    const Json server = *std::find_if(backend.table(QStringLiteral("products")).begin(),
                                      backend.table(QStringLiteral("products")).end(),
                                      [&](const Json& row) { return row["id"] == sstr(id); });
    EXPECT_EQ(server["stock_quantity"], 24);
    EXPECT_TRUE(server["image_url"].is_string());
    EXPECT_EQ(backend.objectPaths().size(), 1u);

    // This deletes the first form, so the reference named form is not to be used from here on.
    ProductFormScreen& editing = open(id);
    EXPECT_EQ(editing.flow()->title(), "Editar producto");
    EXPECT_EQ(editing.field(FormField::Name)->edit()->text(), "Cafe Serrano");
    EXPECT_EQ(editing.field(FormField::InitialStock), nullptr)
        << "an existing product's stock moves by itself";
    QTest::mouseClick(editing.moreHeader(), Qt::LeftButton);
    ASSERT_NE(editing.tiersSection(), nullptr);
    ProductPriceTiersSection* tiers = editing.tiersSection();
    // Rows are added only once the section reports its stored tiers as loaded.
    ASSERT_TRUE(runUntil([&] { return tiers->loadState() == ProductPriceTiersSection::LoadState::Loaded; }));
    tiers->setOpen(true);
    // The row takes texts, as typed in its two boxes; on the server they have become the numbers 6
    // and 600.
    tiers->addRow({QStringLiteral("6"), QStringLiteral("600")});
    tiers->save();
    ASSERT_TRUE(runUntil([&] { return tiers->savedCount() == 1; }));
    const Json saved = *std::find_if(backend.table(QStringLiteral("products")).begin(),
                                     backend.table(QStringLiteral("products")).end(),
                                     [&](const Json& row) { return row["id"] == sstr(id); });
    EXPECT_EQ(saved["price_tiers"], Json::parse(R"([{"min_quantity": 6, "unit_price_cup": 600}])"));
}

TEST_F(ProductFormScreenTest, EscapeAsksBeforeLeavingUnsavedChangesAndLeavesACleanFormAtOnce) {
    ProductFormScreen& form = open();
    QTest::keyClick(edit(FormField::Name), Qt::Key_Escape);
    EXPECT_EQ(closes, 1) << "nothing typed: nothing to lose";

    type(FormField::Name, QStringLiteral("Pan"));
    QTest::keyClick(edit(FormField::Name), Qt::Key_Escape);
    press(dialog(), "decline");
    // Wait until the first dialog is gone, so that the next dialog() finds the new question and
    // not the one already answered.
    runUntil([&] { return window->findChildren<SoftDialog*>().isEmpty(); });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(edit(FormField::Name)->text(), "Pan");

    // The back button asks the same question as Escape. The count of 2 is the clean exit above
    // plus this confirmed one; the declined exit added nothing.
    QTest::mouseClick(form.backButton(), Qt::LeftButton);
    press(dialog(), "confirm");
    ASSERT_TRUE(runUntil([&] { return closes == 2; }));
}

// The form is built here without navigation callbacks and placed in a real Router, so leaving
// depends on the router asking the form and respecting its answer.
TEST_F(ProductFormScreenTest, TheRoutersBackAsksTheFormToo) {
    RouterConfig config;
    config.initialLocation = QStringLiteral("/productos");
    config.routes.push_back(Route::page(QStringLiteral("/productos"),
                                        [](const RouteMatch&) { return new QLabel; },
                                        {Route::page(QStringLiteral("nuevo"), [this](const RouteMatch&) {
                                            return new ProductFormScreen(*container, std::nullopt);
                                        })}));
    auto* router = new Router(std::move(config), window.get());
    router->setGeometry(window->rect());
    router->show();
    // The push finishes with the result of the page, which nobody needs here, so the future is
    // dropped. The new screen is already current when the call returns.
    SharedFuture<std::optional<QVariant>>::start(router->push(QStringLiteral("/productos/nuevo")));
    auto* form = qobject_cast<ProductFormScreen*>(router->currentScreen());
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->field(FormField::Name)->edit(), QStringLiteral("Pan"));

    // back() cannot finish while the dialog waits, so it is started as a future and the dialog is
    // answered afterwards. Declining gives false and leaves the same form as the current screen.
    auto back = SharedFuture<bool>::start(router->back());
    press(dialog(), "decline");
    ASSERT_TRUE(runUntil([&] { return back.isReady(); }));
    EXPECT_FALSE(back.result());
    EXPECT_EQ(router->currentScreen(), form);

    back = SharedFuture<bool>::start(router->back());
    press(dialog(), "confirm");
    ASSERT_TRUE(runUntil([&] { return back.isReady(); }));
    EXPECT_TRUE(back.result());
    EXPECT_NE(router->currentScreen(), form);
    // The form inside the router uses the container, so the router is deleted by hand before
    // TearDown; screen does not point to this form.
    delete router;
}

TEST_F(ProductFormScreenTest, AFailedSaveShowsTheErrorAndKeepsEverythingTyped) {
    mirror();
    ProductFormScreen& form = open(productId(0));
    // The cost may still be empty when open() returns, so wait for it before changing the other
    // fields.
    ASSERT_TRUE(runUntil([&] { return !edit(FormField::Cost)->text().isEmpty(); }));
    type(FormField::Name, QStringLiteral("Refresco de naranja"));
    type(FormField::Price, QStringLiteral("210"));
    // The typed values are valid, so the form does send the update, and it is the server's 503
    // that makes the save fail.
    backend.addFault("POST", rpcPath(QStringLiteral("update_product")), Fault::answer(503, Json::object()));
    form.saveButton()->spec().onPressed();
    ASSERT_TRUE(runUntil([&] { return !message().isEmpty(); }));
    MessageBarManager* bars = MessageBarManager::forContext(window.get());
    EXPECT_TRUE(bars->current()->isError());
    EXPECT_EQ(edit(FormField::Name)->text(), "Refresco de naranja");
    EXPECT_EQ(edit(FormField::Price)->text(), "210");
    // The button is back to its first label and can be pressed again, so the user can retry
    // without typing anything twice.
    EXPECT_EQ(form.saveButton()->spec().label, "Guardar");
    EXPECT_TRUE(form.saveButton()->isEnabledButton());
    EXPECT_EQ(closes, 0);
}

// Three fields are wrong at once: the name is empty, the price has three decimals and the minimum
// stock is not a number. One press has to mark them all, not just the first.
TEST_F(ProductFormScreenTest, InvalidFieldsAreMarkedAndTheButtonShakes) {
    ProductFormScreen& form = open();
    type(FormField::Price, QStringLiteral("1,234"));
    type(FormField::MinStock, QStringLiteral("x"));
    form.saveButton()->spec().onPressed();
    // trigger() counts the shakes, so 1 means that this press shook the button once.
    ASSERT_TRUE(runUntil([&] { return form.saveShake()->trigger() == 1; }));
    EXPECT_EQ(form.field(FormField::Name)->shownNote(), "Escribe el nombre del producto");
    EXPECT_TRUE(form.field(FormField::Name)->hasError());
    EXPECT_EQ(form.field(FormField::Price)->shownNote(), "Usa como máximo 2 decimales");
    EXPECT_TRUE(form.moreBody()->isOpen()) << "the minimum stock is inside and wrong";
    EXPECT_EQ(message(), "Revisa los campos marcados en rojo y vuelve a guardar.");
    // Correcting the text clears the mark at once, without another press of the save button.
    type(FormField::Name, QStringLiteral("Pan"));
    EXPECT_FALSE(form.field(FormField::Name)->hasError());
}

TEST_F(ProductFormScreenTest, PricesInDollarsShowTheirPesosAndAVanishedRateIsNamed) {
    ProductFormScreen& form = open();
    QToolButton* currency = form.currencyButton(FormField::Price);
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->toolTip(), "Moneda");
    EXPECT_EQ(form.currencyInfo()->text(), "Puedes fijar el precio o el costo en USD o EUR.");
    // Chooses the currency through the flow, without opening the menu of the button. The events
    // are then processed so that the label and the note follow.
    form.flow()->chooseCurrency(FormField::Price, QStringLiteral("USD"));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.field(FormField::Price)->label(), "Precio de venta (USD)");
    EXPECT_EQ(form.field(FormField::Price)->shownNote(), "A 410 CUP por USD");
    type(FormField::Price, QStringLiteral("2.50"));
    // 2.50 × 410 is 1025, written with a dot for the thousands. Before an amount was typed, the
    // note showed only the rate.
    EXPECT_EQ(form.field(FormField::Price)->shownNote(), "≈ 1.025 CUP a 410 por USD");
    EXPECT_EQ(form.currencyInfo()->text(), "El precio en CUP se actualiza solo cuando cambia la tasa.");
    EXPECT_TRUE(currency->text().startsWith("USD"));
}

TEST_F(ProductFormScreenTest, TheBarcodeIsLookedUpOnEnterAndItsDataFillTheEmptyFields) {
    ProductFormScreen& form = open();
    type(FormField::Sku, QStringLiteral("7501000000107"));
    QTest::keyClick(edit(FormField::Sku), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return form.useHitButton() != nullptr; }));
    // The card is made of several text blocks, so all of them are collected and the test does not
    // depend on their order.
    const QList<TextBlock*> texts = form.hitCard()->findChildren<TextBlock*>();
    QStringList shown;
    for (TextBlock* text : texts)
        shown << text->text();
    EXPECT_TRUE(shown.contains("Encontramos este producto: La Huerta Tomate triturado (400 g)"));
    EXPECT_TRUE(shown.contains("De Open Food Facts"));
    QTest::mouseClick(form.useHitButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return edit(FormField::Name)->text() == "La Huerta Tomate triturado"; }));
    EXPECT_TRUE(form.thumb()->showsPhoto());
    EXPECT_EQ(edit(FormField::Price)->text(), QString()) << "the price is the user's";
    // The card does not have to go in the same turn as the click, so give it time before checking
    // that it is gone.
    runUntil([&] { return form.hitCard() == nullptr; });
    EXPECT_EQ(form.hitCard(), nullptr);

    // typing replaces the code that was found. For an unknown code the card is itself a TextBlock,
    // while for a found product it holds several, hence the cast inside the wait.
    type(FormField::Sku, QStringLiteral("7509999999999"));
    QTest::keyClick(edit(FormField::Sku), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] {
        auto* text = qobject_cast<TextBlock*>(form.hitCard());
        return text && text->text() == "No encontramos este producto; puedes escribirlo tú.";
    }));
}

TEST_F(ProductFormScreenTest, TabGoesFromTheCodeToTheFoundProductsButtons) {
    ProductFormScreen& form = open();
    type(FormField::Sku, QStringLiteral("7501000000107"));
    QTest::keyClick(edit(FormField::Sku), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return form.useHitButton() != nullptr; }));
    // Let the new card settle in the form before the order of the focus stops is read.
    QCoreApplication::processEvents();
    const QList<QWidget*> stops = focusStops(&form);
    const qsizetype scan = stops.indexOf(form.scanButton());
    ASSERT_GE(scan, 0);
    // Both following positions are checked to exist before the list is indexed.
    ASSERT_LT(scan + 2, stops.size());
    EXPECT_EQ(stops[scan + 1], form.useHitButton());
    EXPECT_EQ(stops[scan + 2], form.dismissHitButton());
}

TEST_F(ProductFormScreenTest, TheEnhancedPhotoChoiceShowsBothButtonsWhole) {
    // The folds and sheets jump to their end; the layouts settle in a few turns of the loop.
    ScopedReduceMotion still{true};
    // The application's style sheet gives the buttons their padding.
    applyTheme(buildTheme(Brightness::Light, false));
    ProductFormScreen& form = open();
    // Opens the choice directly with two pictures of different shape, because the sample photo is
    // too plain for the enhancement to offer one.
    auto choice = form.chooseEnhanced(sampleJpeg({1080, 720}), sampleJpeg({821, 821}));
    SoftDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    settleLayouts();
    // A button narrower than its size hint would cut its text, so the width is compared with the
    // hint and not with a fixed number.
    for (const char* name : {"keepOriginal", "useEnhanced"}) {
        auto* button = shown->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name << " is cut";
    }
    // The answer has to come before the await, as the coroutine ends only when the dialog does.
    // Choosing the enhanced photo gives true.
    press(shown, "useEnhanced");
    EXPECT_TRUE(await(std::move(choice)));
}

// The scanned code is looked up without pressing Enter, unlike a typed one. The fake camera
// reports its code as soon as the scanner page starts it.
TEST_F(ProductFormScreenTest, TheScannerFillsTheCodeAndLooksItUp) {
    ProductFormScreen& form = open();
    QTest::mouseClick(form.scanButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return edit(FormField::Sku)->text() == "7501000000107"; }));
    ASSERT_TRUE(runUntil([&] { return form.useHitButton() != nullptr; }));
}

TEST_F(ProductFormScreenTest, TheUnitFieldOpensThePicker) {
    ProductFormScreen& form = open();
    EXPECT_EQ(edit(FormField::Unit)->text(), "unidad");
    EXPECT_TRUE(edit(FormField::Unit)->isReadOnly());
    // The unit cannot be typed: the field is read-only and a click on it opens the sheet.
    QTest::mouseClick(edit(FormField::Unit), Qt::LeftButton);
    UnitSheet* sheet = nullptr;
    // The search for the sheet is repeated on each try, and the assignment inside keeps the
    // pointer that was found.
    ASSERT_TRUE(runUntil([&] { return (sheet = window->findChild<UnitSheet*>()) != nullptr; }));
    sheet->searchField()->setText(QStringLiteral("libra"));
    ASSERT_FALSE(sheet->tiles().isEmpty());
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return edit(FormField::Unit)->text() == "lb"; }));
    EXPECT_EQ(form.flow()->text(FormField::Unit), "lb");
    // The pack size shows the chosen unit in a label next to its box, so it has to change together
    // with the unit field.
    EXPECT_EQ(form.field(FormField::PackSize)->edit()->parentWidget()->findChild<QLabel*>()->text(), "lb");
}

TEST_F(ProductFormScreenTest, TabReachesEveryFieldAndActionAndEnterInTheLastFieldSaves) {
    ProductFormScreen& form = open();
    // Without an active window there would be no focus widget, and the loop below would stop
    // before its first step.
    activate();
    form.flow()->setMoreOpen(true);
    QCoreApplication::processEvents();
    form.backButton()->setFocus();
    QList<QWidget*> reached;
    // Tab goes round, so the walk ends when it meets a widget it has already visited. The limit of
    // 40 leaves room for more than the 18 stops expected below.
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || reached.contains(focus))
            break;
        reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Only presence is checked for this list, so another stop in between does no harm. The two
    // comparisons after it fix the order that matters. The catalogue switch is not listed, being
    // disabled on a new product.
    const QList<QWidget*> expected{form.backButton(),
                                   form.photoButton(),
                                   edit(FormField::Name),
                                   edit(FormField::Price),
                                   form.currencyButton(FormField::Price),
                                   edit(FormField::InitialStock),
                                   edit(FormField::Unit),
                                   edit(FormField::Cost),
                                   form.currencyButton(FormField::Cost),
                                   form.categoryField()->combo(),
                                   edit(FormField::Sku),
                                   form.scanButton(),
                                   form.moreHeader(),
                                   edit(FormField::Description),
                                   edit(FormField::PackSize),
                                   form.fractionSwitch(),
                                   edit(FormField::MinStock),
                                   form.saveButton()};
    for (QWidget* widget : expected)
        EXPECT_TRUE(reached.contains(widget))
            << widget->metaObject()->className() << " " << widget->accessibleName().toStdString();
    EXPECT_LT(reached.indexOf(edit(FormField::Name)), reached.indexOf(edit(FormField::Price)));
    EXPECT_LT(reached.indexOf(edit(FormField::Sku)), reached.indexOf(form.saveButton()));

    type(FormField::Name, QStringLiteral("Pan de molde"));
    type(FormField::Price, QStringLiteral("300"));
    type(FormField::MinStock, QStringLiteral("2"));
    // With the fold open, the minimum stock is the last field, and Enter in it saves as the button
    // would.
    QTest::keyClick(edit(FormField::MinStock), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return closes == 1; }));
    EXPECT_FALSE(idNamed(QStringLiteral("Pan de molde")).isEmpty());
}

TEST_F(ProductFormScreenTest, TabGoesThroughTheTiersAndTheDiscountBeforeTheActiveSwitch) {
    mirror();
    ProductFormScreen& form = open(productId(0));
    // The discount section can appear some time after the form has loaded, and its place in the
    // order can be read only then.
    ASSERT_TRUE(runUntil([&] { return form.discountSection() != nullptr; }));
    form.flow()->setMoreOpen(true);
    QCoreApplication::processEvents();
    const QList<QWidget*> stops = focusStops(&form);
    const qsizetype catalog = stops.indexOf(form.catalogSwitch());
    const qsizetype tiers = stops.indexOf(form.tiersSection()->header());
    const qsizetype discount = stops.indexOf(form.discountSection()->header());
    const qsizetype active = stops.indexOf(form.activeSwitch());
    // indexOf gives -1 for a widget that is not a stop. Once the catalogue switch is known to be
    // there, the three equalities also prove that the others are.
    ASSERT_GE(catalog, 0);
    EXPECT_EQ(tiers, catalog + 1);
    EXPECT_EQ(discount, tiers + 1);
    EXPECT_EQ(active, discount + 1);
}

TEST_F(ProductFormScreenTest, TheDeleteButtonIsRedFromTheStart) {
    // The theme is applied before the form is built, so the button is grabbed with the colours it
    // has when first shown, with no hover or press.
    applyTheme(buildTheme(Brightness::Light, false));
    mirror();
    ProductFormScreen& form = open(productId(0));
    const QImage shown = form.deleteButton()->grab().toImage();
    const QColor danger = AppColors::danger();
    bool red = false;
    // Searches for one pixel close to the danger colour and stops at the first. The differences of
    // the three channels are added: 10 in each gives 30 and counts as red, 15 in each gives 45 and
    // does not. This allows for the blending at the edges of letters.
    for (int y = 0; y < shown.height() && !red; ++y)
        for (int x = 0; x < shown.width() && !red; ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            red = std::abs(pixel.red() - danger.red()) + std::abs(pixel.green() - danger.green()) +
                      std::abs(pixel.blue() - danger.blue()) <
                  40;
        }
    EXPECT_TRUE(red) << "no pixel of the danger colour on the button";
}

TEST_F(ProductFormScreenTest, AnExistingProductShowsItsLinksAndTheDiscountFollowsTheCatalogueSwitch) {
    mirror();
    ProductFormScreen& form = open(productId(0));
    EXPECT_TRUE(form.linksSection()->isVisibleTo(&form));
    EXPECT_TRUE(form.costHistoryButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.deleteButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.catalogSwitch()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return form.discountSection() != nullptr; }));
    // The fold is closed, so plain isVisible() would be false in any case. isVisibleTo() with the
    // content of the fold tells whether the section itself is hidden.
    EXPECT_TRUE(form.discountSection()->isVisibleTo(form.moreBody()->child()));
    // Taking the product out of the catalogue hides its discount at once, and leaves the switch
    // for active products as it was.
    form.catalogSwitch()->click();
    EXPECT_FALSE(form.discountSection()->isVisibleTo(form.moreBody()->child()));
    EXPECT_TRUE(form.activeSwitch()->isChecked());

    form.costHistoryButton()->click();
    SoftDialog* page = dialog();
    ASSERT_NE(page, nullptr);
    auto* history = page->findChild<CostHistoryScreen*>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->flow()->title(), "Refresco de cola 355 ml");
    page->pop();
    runUntil([&] { return window->findChildren<CostHistoryScreen*>().isEmpty(); });
    form.openInventory();
    EXPECT_EQ(pushed.last(), QStringLiteral("/inventario/") + productId(0));
    // The product's figures, titled with the name as the form holds it.
    form.openStatistics();
    // The name travels in the query of the path, so its spaces have to be written as %20.
    EXPECT_EQ(pushed.last(), QStringLiteral("/productos/") + productId(0) +
                                 QStringLiteral("/estadisticas?nombre=Refresco%20de%20cola%20355%20ml"));

    form.deleteButton()->click();
    press(dialog(), "confirm");
    ASSERT_TRUE(runUntil([&] { return closes == 1; }));
    // Deleting keeps the row on the server and only marks it as not active.
    EXPECT_EQ(backend.table(QStringLiteral("products"))[0]["is_active"], false);
}

} // namespace
