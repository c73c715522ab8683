/*
 * Builds the branding page of a business and keeps its widgets in step with a BrandingFlow. The
 * flow holds the data: user actions call it, its changed signal runs refresh, and refresh writes
 * its values into the widgets. The page is built once, on the first refresh after a load without
 * error, so the widget members it sets are not usable earlier. The two text fields stand apart:
 * they are filled when built and on textsLoaded, not by refresh. Actions that wait run as
 * coroutines, which check a QPointer to the screen after each wait because the screen may be gone
 * by then.
 */
#include "features/branding/ui/branding_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/messages/text_prompt.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/flow_layout.h"
#include "app/ui/form_parts.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/plain_label.h"
#include "app/ui/screen_intro.h"
#include "app/ui/settings_row.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "features/branding/ui/brand_preview.h"
#include "features/catalog/ui/location_picker.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_photo_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kBrush{0xE3AE};
constexpr VrIcon kEdit{0xE3C9};
constexpr VrIcon kStar{0xE838};
constexpr VrIcon kStarOutline{0xE83A};
constexpr VrIcon kAddImage{0xE43E};
constexpr int kLogoWidth = 600;
constexpr int kCoverWidth = 1600;

// A round swatch of an accent colour; the chosen one has a thick ring and a check. The colours are the
// shop's own choice for its catalogue, not the program's theme.
class Swatch : public QPushButton {
public:
    // The button is checkable so that isChecked can stand for the chosen colour. A click toggles
    // the mark by itself; the next refresh sets it on every swatch from the brand's accent, which
    // keeps at most one colour chosen. The accessible name carries the hex value because the
    // button has no text to read out.
    explicit Swatch(QString hex) : m_hex(std::move(hex)) {
        setFixedSize(40, 40);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Color ") + m_hex);
    }
    const QString& hex() const { return m_hex; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The disc takes 34 of the 40 pixels and leaves a margin of 3 on each side for the ring.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor(m_hex));
        painter.drawEllipse(box);
        // The ring's line is centred 1.5 pixels inside the edge. At 3 pixels wide it fills the
        // margin from 0 to 3 and touches the disc; the focus ring, 1.5 wide, covers 0.75 to 2.25
        // and leaves a thin gap, so focus and choice look different. A swatch that has both gets
        // the thick ring.
        if (isChecked() || hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppColors::label(), isChecked() ? 3 : 1.5));
            painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
        if (isChecked()) {
            painter.setPen(Qt::white);
            painter.setFont(VrIcons::font(20));
            painter.drawText(box, Qt::AlignCenter, VrIcons::check.text());
        }
    }

private:
    QString m_hex;
};

// `limit` must be the same constant that counterFor gets for this field, or the counter would show
// another maximum than the one applied here. Tab moves to the next widget instead of typing a tab,
// so the keyboard can leave the field. The height is fixed: a line spacing of 20 gives 20 * 2 + 44
// = 84 pixels, and longer text scrolls without a visible bar.
QPlainTextEdit* textField(const char* name, const QString& hint, int limit) {
    auto* field = new QPlainTextEdit;
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    // Two lines inside the field's padding.
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 2 + 44);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    limitPlainText(field, limit);
    return field;
}

// Shows the length against the limit, as in "12/80". The label is the context of the connection,
// so Qt drops the connection when the label goes and the lambda cannot write to a deleted one. The
// length is QString's, in UTF-16 units, so many emoji count as 2.
QLabel* counterFor(QPlainTextEdit* field, int limit) {
    QLabel* counter = plainLabel(QString(), withSecondaryColor(appTextTheme().labelMedium));
    counter->setAlignment(Qt::AlignRight);
    const auto count = [counter, field, limit] {
        counter->setText(QStringLiteral("%1/%2").arg(field->toPlainText().size()).arg(limit));
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, counter, count);
    // Text set before the connection has already sent its signal, so the first count is made by
    // hand.
    count();
    return counter;
}

QWidget* inset(QWidget* child, const QMargins& margins = QMargins(16, 12, 16, 12)) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return box;
}

// Taking the item at 0 until none is left empties the layout; takeAt hands over the item, which is
// deleted here, while its widget is a separate object. The widget goes with deleteLater because a
// click on a button inside it can be what led here, and that button must outlive its own signal.
// Until the event loop runs, the old widgets still exist as children of the box, so look for
// current rows through the layout.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// Each preview keeps its own shared pointer, so the cache lives at least as long as the last
// preview using it. A failed read gives an empty pointer, which BrandPreview accepts, so the rest
// of the page can still be built and used.
std::shared_ptr<ProductImageCache> imageCache(ProviderContainer& container) {
    try {
        return container.read(productImageCacheProvider);
    } catch (...) {
        // Without the cache every preview shows its placeholder.
        qCInfo(lcApp).noquote() << "no image cache for the brand's previews:"
                                << errorLogText(std::current_exception());
        return {};
    }
}

} // namespace

// The flow is a child of the screen and is destroyed with it. The loader goes into the stack
// first, and both signals are connected before the closing call to refresh, which picks the stack
// page for the state the flow is in now.
BrandingScreen::BrandingScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Personalizar negocio")}, parent), m_container(container),
      m_flow(new BrandingFlow(container, this)), m_stack(new QStackedWidget) {
    setObjectName(QStringLiteral("brandingScreen"));
    addBody(m_stack);
    m_loader = new QWidget;
    auto* loaderLayout = new QVBoxLayout(m_loader);
    loaderLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loader);
    connect(m_flow, &BrandingFlow::changed, this, [this] { refresh(); });
    connect(m_flow, &BrandingFlow::textsLoaded, this, [this] {
        // The texts can arrive before the page exists; buildPage then reads them from the brand
        // itself. The tagline stands for both fields, since buildPage creates the two together.
        // Setting the text also fires textChanged, which passes the same text back to the flow.
        if (m_tagline) {
            m_tagline->setPlainText(m_flow->brand().tagline);
            m_promo->setPlainText(m_flow->brand().promoText);
        }
    });
    refresh();
}

QWidget* BrandingScreen::currentContent() const {
    return m_stack->currentWidget();
}

// Goes through the layout rather than searching all children, so stars of rows that clearLayout
// has taken out but Qt has not deleted yet are left out. The row with the "no products" text has
// no star and is skipped.
QList<IconButton*> BrandingScreen::featuredStars() const {
    QList<IconButton*> stars;
    if (m_products)
        for (int i = 0; i < m_products->count(); ++i)
            if (QWidget* row = m_products->itemAt(i)->widget())
                if (auto* star = row->findChild<IconButton*>(QStringLiteral("star")))
                    stars << star;
    return stars;
}

// Runs once, from refresh, after a successful load: the location picker and the text fields take
// their first values from the flow here. Other values, such as the name, the zone and the image
// addresses, are left for the rest of that same refresh. Banner and product rows are not made here
// either; only their empty layouts are, for fillBanners and fillProducts.
QWidget* BrandingScreen::buildPage() {
    const AppTextTheme text = appTextTheme();
    std::shared_ptr<ProductImageCache> cache = imageCache(m_container);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 24);
    layout->setSpacing(0);

    auto* intro =
        new ScreenIntro(QStringLiteral("personalizar"), kBrush, QStringLiteral("Personalizar negocio"),
                        QString::fromUtf8("Pon el logo, la portada y los colores de tu negocio. Así tu "
                                          "catálogo y tus promociones se ven con tu estilo."),
                        QStringLiteral("personalizar"));
    bindScreenIntro(intro, m_container);
    layout->addWidget(inset(intro, QMargins(16, 8, 16, 8)));

    m_uploading = new QProgressBar;
    m_uploading->setObjectName(QStringLiteral("uploading"));
    // A range of 0 to 0 makes Qt show a moving busy bar, as no share of the upload is known here.
    m_uploading->setRange(0, 0);
    m_uploading->setTextVisible(false);
    m_uploading->setFixedHeight(3);
    m_uploading->hide();
    layout->addWidget(m_uploading);

    // Location.
    m_location =
        new LocationPicker(m_container, m_flow->province(), m_flow->municipality(),
                           [this](std::optional<QString> province, std::optional<QString> municipality) {
                               m_flow->setLocation(std::move(province), std::move(municipality));
                           });
    m_saveLocation = formTextButton(QStringLiteral("Guardar ubicación"), "saveLocation");
    connect(m_saveLocation, &QPushButton::clicked, this, [this] {
        QPointer<BrandingScreen> self(this);
        // The pointer is passed as a parameter, not captured: a coroutine keeps copies of its
        // parameters in its frame, while the captures of a lambda die with the lambda object,
        // which is gone at the end of this statement. The other actions below follow the same
        // pattern. The first use of `self` needs no check because a QCoro task starts at once,
        // while the screen is still there; after the wait it may be null.
        fireAndForget(
            [](QPointer<BrandingScreen> self) -> QCoro::Task<> {
                const auto outcome = co_await self->m_flow->saveLocation();
                if (self)
                    self->report(outcome);
            }(self),
            lcNetwork(), QStringLiteral("saving the location"));
    });
    auto* locationBox = new QWidget;
    auto* locationLayout = new QVBoxLayout(locationBox);
    locationLayout->setContentsMargins(16, 12, 16, 8);
    locationLayout->addWidget(m_location);
    locationLayout->addWidget(m_saveLocation, 0, Qt::AlignRight);
    layout->addWidget(
        new GroupedSection({locationBox}, true, QString::fromUtf8("Ubicación"),
                           QString::fromUtf8("Se muestra en tu catálogo y ayuda a que tus clientes te "
                                             "encuentren en Google.")));

    // Time zone.
    m_zone = new QComboBox;
    m_zone->setObjectName(QStringLiteral("zone"));
    m_zone->setAccessibleName(QStringLiteral("Zona del negocio"));
    m_zone->setMaximumWidth(280);
    for (const auto& [zone, label] : businessTimeZones())
        m_zone->addItem(label, zone);
    // The signal is activated, which Qt sends only for a choice by the user. With
    // currentIndexChanged, the setCurrentIndex in refresh would send the zone back to the server.
    connect(m_zone, &QComboBox::activated, this, [this](int index) {
        const QString zone = m_zone->itemData(index).toString();
        QPointer<BrandingScreen> self(this);
        fireAndForget(
            [](QPointer<BrandingScreen> self, QString zone) -> QCoro::Task<> {
                const auto outcome = co_await self->m_flow->setTimezone(zone);
                if (self)
                    self->report(outcome);
            }(self, zone),
            lcNetwork(), QStringLiteral("saving the time zone"));
    });
    m_zoneLoader = new VeralloLoader(VeralloSize::Small);
    m_zoneLoader->hide();
    auto* zoneRow = new QWidget;
    auto* zoneLayout = new QHBoxLayout(zoneRow);
    zoneLayout->setContentsMargins(16, 10, 16, 10);
    zoneLayout->addWidget(new TextBlock(QStringLiteral("Zona del negocio"), text.bodyLarge), 1);
    zoneLayout->addWidget(m_zone);
    zoneLayout->addWidget(m_zoneLoader);
    layout->addWidget(
        new GroupedSection({zoneRow}, true, QStringLiteral("Zona horaria"),
                           QString::fromUtf8("Define cuándo empieza y termina cada día en tus ventas e "
                                             "informes.")));

    // Name.
    m_nameRow = new SettingsRow(SettingsRowSpec{kEdit, {}, QString(), QString()}, [this] {
        // The row can be clicked again while a rename is under way; this keeps a second prompt
        // from opening.
        if (!m_flow->isRenaming())
            fireAndForget(askName(), lcNetwork(), QStringLiteral("renaming the business"));
    });
    m_nameRow->setObjectName(QStringLiteral("nameRow"));
    m_nameGroup =
        new GroupedSection({m_nameRow}, true, QStringLiteral("Nombre del negocio"), QStringLiteral(" "));
    layout->addWidget(m_nameGroup);

    // Images.
    m_imageRows.clear();
    // The rows made here add themselves to m_imageRows, so the list has to be emptied before this
    // call, not after it. The logo and cover rows stay in that list for the life of the page.
    layout->addWidget(
        new GroupedSection({imageRow(QStringLiteral("Foto de perfil (logo)"),
                                     BrandSlot{BrandSlot::Kind::Logo}, QSize(80, 80), true, kLogoWidth),
                            imageRow(QStringLiteral("Portada"), BrandSlot{BrandSlot::Kind::Cover},
                                     QSize(140, 70), false, kCoverWidth)},
                           true, QStringLiteral("Imagen"),
                           QStringLiteral("Se ve en tu catálogo público. No cambia precios ni ventas.")));

    // Accent.
    auto* swatches = new QWidget;
    auto* flow = new FlowLayout(10, 10, swatches);
    m_swatches.clear();
    for (const QString& hex : accentPalette()) {
        auto* swatch = new Swatch(hex);
        // The hex is captured by value because the loop's reference ends with each turn. The
        // choice changes the flow's brand, and goes to the server only with the save button.
        connect(swatch, &QPushButton::clicked, this, [this, hex] { m_flow->setAccent(hex); });
        flow->addWidget(swatch);
        m_swatches << swatch;
    }
    m_defaultAccent = formTextButton(QStringLiteral("Por defecto"), "defaultAccent");
    connect(m_defaultAccent, &QPushButton::clicked, this, [this] { m_flow->setAccent(std::nullopt); });
    auto* accentBox = new QWidget;
    auto* accentLayout = new QVBoxLayout(accentBox);
    accentLayout->setContentsMargins(16, 12, 16, 12);
    accentLayout->addWidget(swatches);
    accentLayout->addWidget(m_defaultAccent, 0, Qt::AlignLeft);
    layout->addWidget(new GroupedSection({accentBox}, true, QStringLiteral("Color principal")));

    // Texts.
    m_tagline = textField("tagline", QString::fromUtf8("Ej.: Café de verdad, directo del campo"),
                          Brand::kTaglineLimit);
    m_promo = textField("promo", QString::fromUtf8("Ej.: 2x1 los viernes"), Brand::kPromoLimit);
    // Filled before textChanged is connected, so putting in the loaded texts does not count as an
    // edit that is passed to the flow.
    m_tagline->setPlainText(m_flow->brand().tagline);
    m_promo->setPlainText(m_flow->brand().promoText);
    connect(m_tagline, &QPlainTextEdit::textChanged, this,
            [this] { m_flow->setTagline(m_tagline->toPlainText()); });
    connect(m_promo, &QPlainTextEdit::textChanged, this,
            [this] { m_flow->setPromoText(m_promo->toPlainText()); });
    auto* textsBox = new QWidget;
    auto* textsLayout = new QVBoxLayout(textsBox);
    textsLayout->setContentsMargins(16, 12, 16, 12);
    textsLayout->setSpacing(4);
    textsLayout->addWidget(new LabeledField(QStringLiteral("Frase bajo el nombre"), m_tagline));
    textsLayout->addWidget(counterFor(m_tagline, Brand::kTaglineLimit));
    textsLayout->addWidget(new LabeledField(QString::fromUtf8("Promoción"), m_promo));
    textsLayout->addWidget(counterFor(m_promo, Brand::kPromoLimit));
    layout->addWidget(new GroupedSection({textsBox}, true, QStringLiteral("Textos")));

    // Banners.
    auto* bannersBox = new QWidget;
    m_banners = new QVBoxLayout(bannersBox);
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    // No list has -1 banners, so the first fillBanners always builds, even with no banners, when
    // the row for adding one is still needed.
    m_shownBanners = -1;
    layout->addWidget(new GroupedSection({bannersBox}, true, QStringLiteral("Flyers y banners (hasta 3)")));

    m_save = new KeyButton(KeyButtonSpec{QStringLiteral("Guardar cambios"),
                                         [this] {
                                             QPointer<BrandingScreen> self(this);
                                             fireAndForget(
                                                 [](QPointer<BrandingScreen> self) -> QCoro::Task<> {
                                                     const BrandingOutcome outcome =
                                                         co_await self->m_flow->save();
                                                     if (self && !outcome.message.isEmpty())
                                                         self->report(outcome);
                                                 }(self),
                                                 lcNetwork(), QStringLiteral("saving the brand"));
                                         },
                                         {},
                                         KeyVariant::Primary,
                                         false,
                                         true});
    m_save->setObjectName(QStringLiteral("saveBrand"));
    layout->addWidget(inset(m_save, QMargins(16, 0, 16, 24)));

    // Featured products.
    auto* productsBox = new QWidget;
    m_products = new QVBoxLayout(productsBox);
    m_products->setContentsMargins(0, 0, 0, 0);
    m_products->setSpacing(0);
    m_shownProducts.clear();
    layout->addWidget(
        new GroupedSection({productsBox}, true, QStringLiteral("Productos destacados"),
                           QStringLiteral("Aparecen primero en el catálogo. Se guardan al tocar la "
                                          "estrella.")));
    layout->addStretch(1);
    Q_UNUSED(cache);
    return new VrColumn(verticalScroll(column), kColumnWidth);
}

// Makes one row with a preview and its two buttons, and records the parts in m_imageRows with
// their slot. The address is not set here: refresh goes through m_imageRows and gives each preview
// the address for its slot, so a row that is not recorded would stay on the placeholder.
// `maxWidth` is the limit for the picked photo, not the size of the preview: the logo shows at 80
// pixels but is picked with 600.
QWidget* BrandingScreen::imageRow(const QString& title, BrandSlot slot, QSize preview, bool round,
                                  int maxWidth) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto* picture = new BrandPreview(preview, round, imageCache(m_container));
    layout->addWidget(picture, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new TextBlock(title, withWeight(appTextTheme().bodyLarge, 600)));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    QPushButton* pick = formTextButton(QStringLiteral("Elegir foto"), "pickImage");
    pick->setAccessibleName(title + QStringLiteral(": elegir foto"));
    QPushButton* remove = formTextButton(QStringLiteral("Quitar"), "removeImage");
    remove->setProperty("tone", QStringLiteral("danger"));
    remove->setAccessibleName(title + QStringLiteral(": quitar"));
    // The slot is copied into both handlers, so a banner row keeps the index it was built with.
    // That holds because fillBanners builds the rows again whenever the number of banners changes.
    connect(pick, &QPushButton::clicked, this, [this, slot, maxWidth] {
        fireAndForget(pickImage(slot, maxWidth), lcApp(), QStringLiteral("picking a brand image"));
    });
    connect(remove, &QPushButton::clicked, this, [this, slot] { m_flow->removeImage(slot); });
    buttons->addWidget(pick);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    layout->addLayout(column, 1);
    m_imageRows.push_back(ImageRowParts{slot, picture, pick, remove});
    return row;
}

void BrandingScreen::fillBanners() {
    const QStringList& banners = m_flow->brand().bannerUrls;
    // The rows depend only on the number of banners; refresh sets their addresses by index
    // afterwards. Replacing banner 2 of 3 therefore keeps the rows, while removing banner 1 of 3
    // rebuilds two rows, and the former second address then shows in the first.
    if (m_shownBanners == banners.size())
        return;
    m_shownBanners = int(banners.size());
    // The old banner rows leave the list before clearLayout schedules their widgets for deletion;
    // otherwise refresh would go on updating them beside the new ones. Logo and cover rows stay.
    std::erase_if(m_imageRows, [](const ImageRowParts& parts) {
        return parts.slot.kind == BrandSlot::Kind::Banner || !parts.preview;
    });
    clearLayout(m_banners);
    for (int i = 0; i < banners.size(); ++i)
        m_banners->addWidget(imageRow(QStringLiteral("Banner ") + QString::number(i + 1),
                                      BrandSlot{BrandSlot::Kind::Banner, i}, QSize(140, 70), false,
                                      kCoverWidth));
    // clearLayout has just given up the old row, so the pointer must not be kept. It stays null
    // when the banners are at the maximum, and refresh checks for that.
    m_addBanner = nullptr;
    if (banners.size() < Brand::kMaxBanners) {
        auto* add =
            new SettingsRow(SettingsRowSpec{kAddImage, {}, QString::fromUtf8("Añadir banner")}, [this] {
                if (!m_flow->isUploading())
                    fireAndForget(pickImage(BrandSlot{BrandSlot::Kind::NewBanner}, kCoverWidth), lcApp(),
                                  QStringLiteral("picking a banner"));
            });
        add->setObjectName(QStringLiteral("addBanner"));
        m_addBanner = add;
        m_banners->addWidget(add);
    }
}

void BrandingScreen::fillProducts() {
    QList<QString> ids;
    for (const CatalogProductRow& product : m_flow->catalogProducts())
        ids << product.id;
    // The rows are built again only when the ids or their order change, so marking a product keeps
    // its row and refresh just repaints the star. The count covers the first call with an empty
    // catalogue: both lists are empty and equal, but the layout has no row yet and needs the "no
    // products" text.
    if (ids != m_shownProducts || m_products->count() == 0) {
        m_shownProducts = ids;
        clearLayout(m_products);
        if (ids.isEmpty()) {
            m_products->addWidget(
                inset(plainLabel(QString::fromUtf8("No hay productos visibles en el catálogo."),
                                 withSecondaryColor(appTextTheme().bodyMedium))));
            return;
        }
        for (const CatalogProductRow& product : m_flow->catalogProducts()) {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(16, 4, 8, 4);
            layout->addWidget(new TextBlock(product.name, appTextTheme().bodyLarge, 1), 1);
            auto* star = new IconButton(kStarOutline, 24, QStringLiteral("Destacar ") + product.name);
            star->setObjectName(QStringLiteral("star"));
            // Ties the star to its product; refresh reads this property to choose the icon and
            // colour.
            star->setProperty("productId", product.id);
            const QString id = product.id;
            connect(star, &IconButton::clicked, this, [this, id] {
                // The mark is looked up at the moment of the click, not when the row was built,
                // because the row outlives changes of the mark. A captured value would make a
                // second click send the same wish again instead of undoing the first.
                bool featured = false;
                for (const CatalogProductRow& each : m_flow->catalogProducts())
                    if (each.id == id)
                        featured = each.featured;
                QPointer<BrandingScreen> self(this);
                fireAndForget(
                    [](QPointer<BrandingScreen> self, QString id, bool wanted) -> QCoro::Task<> {
                        const auto outcome = co_await self->m_flow->setFeatured(id, wanted);
                        if (self)
                            self->report(outcome);
                    }(self, id, !featured),
                    lcNetwork(), QStringLiteral("marking a featured product"));
            });
            layout->addWidget(star);
            m_products->addWidget(row);
        }
    }
}

// Can be called at any time and as often as wanted: it sets every value from the flow's present
// state. The two early returns, for loading and for an error, protect the code below them, which
// uses widgets that exist only once the page is built.
void BrandingScreen::refresh() {
    if (m_flow->isLoading()) {
        m_stack->setCurrentWidget(m_loader);
        return;
    }
    if (m_flow->error()) {
        if (!m_error) {
            m_error = new EmptyState(VrIcons::close, *m_flow->error());
            m_error->setObjectName(QStringLiteral("loadError"));
            m_stack->addWidget(m_error);
        }
        m_stack->setCurrentWidget(m_error);
        return;
    }
    // Built on first need and kept, so later refreshes leave the scroll position, the focus and
    // any typed text alone.
    if (!m_page) {
        m_page = buildPage();
        m_stack->addWidget(m_page);
    }
    m_stack->setCurrentWidget(m_page);

    const bool uploading = m_flow->isUploading();
    m_uploading->setVisible(uploading);
    m_location->setValues(m_flow->province(), m_flow->municipality());
    // Needs both a province and a municipality. A newly chosen province comes without a
    // municipality, so the button is off again until one is picked.
    m_saveLocation->setEnabled(m_flow->canSaveLocation());

    const QString zone = m_flow->currentTimeZone();
    // A zone that is not in the list gives -1. The box then has no current item and shows the
    // zone's own name as placeholder, so the user still sees what is in force. While a zone is
    // being saved, the loader takes the place of the box, and no second choice can be made.
    const int index = m_zone->findData(zone);
    m_zone->setPlaceholderText(index < 0 ? zone : QString());
    m_zone->setCurrentIndex(index);
    m_zone->setVisible(!m_flow->isSavingZone());
    m_zoneLoader->setVisible(m_flow->isSavingZone());

    const int left = m_flow->renamesLeft();
    m_nameRow->setTitle(m_flow->businessName().isEmpty() ? QStringLiteral("Sin nombre")
                                                         : m_flow->businessName());
    m_nameRow->setSubtitle(renameSubtitle(left));
    m_nameRow->setBusy(m_flow->isRenaming());
    m_nameGroup->setFooter(renameFooter(left));

    const Brand& brand = m_flow->brand();
    // The cast holds because buildPage puts only Swatch objects in this list. Case is ignored, so
    // a stored "#ffaa00" marks the swatch "#FFAA00". With no accent every swatch is unchecked and
    // the button for the default colour is hidden, as there is nothing to reset.
    for (QPushButton* swatch : m_swatches)
        swatch->setChecked(brand.accent && static_cast<Swatch*>(swatch)->hex().compare(
                                               *brand.accent, Qt::CaseInsensitive) == 0);
    m_defaultAccent->setVisible(brand.accent.has_value());

    // Must come before the loop over m_imageRows: it brings the rows in line with the number of
    // banners, and new rows get their address and button states from that loop.
    fillBanners();
    if (m_addBanner)
        m_addBanner->setEnabled(!uploading);
    for (const ImageRowParts& parts : m_imageRows) {
        if (!parts.preview)
            continue;
        // Stays empty when the slot has no image, and also for a banner index past the end of the
        // list. An empty address brings back the placeholder, names the button "Elegir foto" and
        // hides "Quitar".
        std::optional<QString> address;
        if (parts.slot.kind == BrandSlot::Kind::Logo)
            address = brand.logoUrl;
        else if (parts.slot.kind == BrandSlot::Kind::Cover)
            address = brand.coverUrl;
        else if (parts.slot.index < brand.bannerUrls.size())
            address = brand.bannerUrls[parts.slot.index];
        parts.preview->setAddress(address);
        parts.pick->setText(address ? QStringLiteral("Cambiar") : QStringLiteral("Elegir foto"));
        parts.pick->setEnabled(!uploading);
        parts.remove->setVisible(address.has_value());
    }

    m_save->setLabel(m_flow->isSaving() ? QString::fromUtf8("Guardando…")
                                        : QStringLiteral("Guardar cambios"));
    m_save->setOnPressed(m_flow->isSaving() ? std::function<void()>() : m_save->spec().onPressed);

    fillProducts();
    // Runs after fillProducts so that stars just created, all of which start as outlines, get
    // their real mark in the same pass.
    for (IconButton* star : featuredStars()) {
        const QString id = star->property("productId").toString();
        for (const CatalogProductRow& product : m_flow->catalogProducts())
            if (product.id == id) {
                star->setIcon(product.featured ? kStar : kStarOutline);
                if (product.featured)
                    star->setColor(AppColors::warning());
                else
                    star->setColor(AppColors::secondaryLabel());
            }
    }
}

// The common end of the actions. No outcome means the flow did nothing, and an empty message means
// there is nothing to tell; both stay silent.
void BrandingScreen::report(const std::optional<BrandingOutcome>& outcome) {
    if (outcome && !outcome->message.isEmpty())
        showMessage(this, outcome->message, outcome->error);
}

// Asks for the name, then for a confirmation, and only then calls the flow. The screen can be
// destroyed while either dialog is open. The coroutine's frame survives that, so `self` is checked
// before any member is touched again.
QCoro::Task<> BrandingScreen::askName() {
    QPointer<BrandingScreen> self(this);
    TextPromptSpec spec;
    spec.title = QStringLiteral("Nombre del negocio");
    spec.label = QStringLiteral("Nombre");
    spec.text = m_flow->businessName();
    spec.acceptLabel = QStringLiteral("Continuar");
    spec.fieldName = QStringLiteral("name");
    const QVariant typed = co_await openTextPrompt(this, spec)->result();
    if (!self || !typed.isValid())
        co_return;
    // Trimmed here so that the check, the question and the rename all use the same text. A name
    // that is too short or equal to the present one ends the action without a message.
    const QString name = typed.toString().trimmed();
    if (!m_flow->acceptsName(name))
        co_return;
    const bool yes = co_await confirm(
        this, ConfirmSpec{QString::fromUtf8("¿Cambiar el nombre?"),
                          QStringLiteral("Solo puedes cambiarlo 2 veces cada 30 días. Te quedan ") +
                              QString::number(m_flow->renamesLeft()) +
                              QString::fromUtf8(". El catálogo y tus pantallas mostrarán «") + name +
                              QString::fromUtf8("»."),
                          QStringLiteral("Cancelar"), QStringLiteral("Cambiar")});
    if (!self || !yes)
        co_return;
    const auto outcome = co_await m_flow->rename(name);
    if (self)
        report(outcome);
}

// Picks a photo from the gallery and uploads it to `slot`. Choosing one can take long, so the
// screen is checked after the pick and again after the upload. A failed pick is logged even when
// the screen is gone; just the message needs the screen.
QCoro::Task<> BrandingScreen::pickImage(BrandSlot slot, int maxWidth) {
    if (m_flow->isUploading())
        co_return;
    QPointer<BrandingScreen> self(this);
    std::optional<QByteArray> picked;
    try {
        // The width goes into the limits as it is and times four: 600 and 2400 for the logo, 1600
        // and 6400 for the cover and the banners.
        picked = co_await m_container.read(imagePickerProvider)
                     ->pick(this, PhotoSource::Gallery, PhotoLimits{80, maxWidth, maxWidth * 4});
    } catch (const FormatException&) {
        // This handler has to stand before the general one, which would catch the same exception
        // and show a less exact text.
        qCInfo(lcApp) << "the picked file is not a picture this build can use";
        if (self)
            showMessage(this,
                        QStringLiteral("Ese archivo no es una imagen que se pueda usar. Elige una foto."),
                        true);
        co_return;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcApp).noquote() << "no picture picked:" << errorLogText(failure);
        if (self)
            showMessage(this, friendlyError(failure), true);
        co_return;
    }
    // A pick that ends without a photo and without an exception is not an error, so nothing is
    // shown.
    if (!self || !picked)
        co_return;
    const auto outcome = co_await m_flow->upload(slot, *picked);
    if (self)
        report(outcome);
}

} // namespace verallo
