#include "features/products/ui/product_form_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/accordion_section.h"
#include "app/ui/animated_size.h"
#include "app/ui/celebrations.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/press_effects.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/shake.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_menu.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/category_field.h"
#include "features/products/ui/confirm_delete_product.h"
#include "features/products/ui/cost_history_screen.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/photo_enhance_dialogs.h"
#include "features/products/ui/product_discount_section.h"
#include "features/products/ui/product_photo_picker.h"
#include "features/products/ui/product_price_tiers_section.h"
#include "features/products/ui/product_thumb.h"
#include "features/products/ui/unit_picker.h"
#include "features/scanner/ui/scanner_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kHitMs = 280;

constexpr VrIcon kBack{0xe5c4};
constexpr VrIcon kCamera{0xe3b0};
constexpr VrIcon kScan{0xf206};
constexpr VrIcon kInfo{0xe88f};
constexpr VrIcon kOptions{0xe429};
constexpr VrIcon kDropDown{0xe5c5};

// A page of the hub that stands for one not built yet: "/mas/pronto/<title>".
QString comingSoon(const QString& title) {
    return QStringLiteral("/mas/pronto/") + QString::fromUtf8(QUrl::toPercentEncoding(title));
}

QWidget* section(const QString& title, const QString& subtitle = {}) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    column->addWidget(new TextBlock(title, text.titleMedium));
    if (!subtitle.isEmpty())
        column->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    return box;
}

// A switch with its title, and a subtitle under it.
QCheckBox* switchRow(QVBoxLayout* column, const QString& title, const QString& subtitle) {
    auto* box = new QCheckBox(title);
    box->setAccessibleDescription(subtitle);
    column->addWidget(box);
    // The subtitle lines up with the title, past the box.
    auto* indent = new QWidget;
    auto* row = new QHBoxLayout(indent);
    row->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8, 0, 0, 4);
    row->addWidget(new TextBlock(subtitle, withSecondaryColor(appTextTheme().bodySmall)));
    column->addWidget(indent);
    return box;
}

QPushButton* outlinedLink(const QString& label) {
    auto* button = new QPushButton(label);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The circle with a camera on the thumbnail's lower right corner.
class CameraBadge : public QWidget {
public:
    explicit CameraBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(34, 34);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::card(), 2));
        painter.setBrush(AppColors::accent());
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(AppColors::onAccent());
        painter.setFont(VrIcons::font(18));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kCamera.text());
    }
};

// The photo as one button: a tap or Space or Enter opens the picker; a ring shows the keyboard is on it.
class PhotoButton : public Pressable {
public:
    PhotoButton(QWidget* child, std::function<void()> onTap)
        : Pressable(child, onTap), m_onTap(std::move(onTap)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Foto del producto"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            if (m_onTap)
                m_onTap();
            return;
        }
        Pressable::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        Pressable::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        Pressable::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent* event) override {
        Pressable::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 25, 25);
    }

private:
    std::function<void()> m_onTap;
};

ProductFormNavigation routerNavigation(QWidget* screen, ProviderContainer& container) {
    ProviderContainer* scope = &container;
    QPointer<QWidget> page(screen);
    return {[page, scope] {
                Router* router = page ? Router::showing(page) : nullptr;
                if (!router)
                    router = scope->read(routerProvider);
                if (!router)
                    return;
                if (router->currentScreen() == page && router->canPop())
                    router->pop();
                else
                    router->go(QStringLiteral("/productos"));
            },
            [scope](const QString& location) {
                if (Router* router = scope->read(routerProvider))
                    fireAndForget(
                        [](QPointer<Router> shown, QString where) -> QCoro::Task<> {
                            if (shown)
                                co_await shown->push(where);
                        }(router, location),
                        lcProducts(), QStringLiteral("opening a page from the product form"));
            }};
}

} // namespace

ProductFormScreen::ProductFormScreen(ProviderContainer& container, std::optional<QString> productId,
                                     ProductFormNavigation navigation, QWidget* parent)
    : QWidget(parent), m_flow(new ProductFormFlow(container, std::move(productId), this, this)),
      m_navigation(navigation.close ? std::move(navigation) : routerNavigation(this, container)) {
    setObjectName(QStringLiteral("productFormScreen"));
    const AppTextTheme text = appTextTheme();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 6);
    barRow->setSpacing(4);
    m_back = new IconButton(kBack, 24, QStringLiteral("Atrás"));
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setFixedSize(48, 48);
    m_back->setFocusPolicy(Qt::TabFocus);
    connect(m_back, &QToolButton::clicked, this, [this] {
        fireAndForget(backRequested(), lcProducts(), QStringLiteral("leaving the product form"));
    });
    barRow->addWidget(m_back);
    m_title = new TextBlock(m_flow->title(), soraStyle(text.titleLarge, 20, -0.3, 650));
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);
    outer->addWidget(bar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 32);
    column->setSpacing(14);

    column->addWidget(buildPhoto());
    column->addWidget(section(QStringLiteral("Lo básico")));
    column->addWidget(buildBasics());
    column->addWidget(section(QStringLiteral("Costo y categoría"),
                              QStringLiteral("El costo es privado: tus clientes nunca lo ven.")));
    column->addWidget(buildCostAndCategory());
    column->addWidget(section(QStringLiteral("Código de barras")));
    column->addWidget(buildBarcode());
    column->addWidget(buildMoreOptions());
    column->addWidget(buildSave());
    column->addWidget(buildLinks());
    column->addStretch(1);
    m_scroll = verticalScroll(content);
    m_scroll->setObjectName(QStringLiteral("productFormScroll"));
    outer->addWidget(new VrColumn(m_scroll, kColumnWidth + 32), 1);

    bindTexts();
    connect(m_flow, &ProductFormFlow::changed, this, [this] { refresh(); });
    connect(m_flow, &ProductFormFlow::textsReplaced, this, [this] { refreshOnLoad(); });
    refreshOnLoad();
}

ProductFormScreen::~ProductFormScreen() = default;

QToolButton* ProductFormScreen::currencyButton(FormField field) const {
    if (field == FormField::Price)
        return m_priceCurrency;
    return field == FormField::Cost ? m_costCurrency : nullptr;
}

// --- building

FormFieldBox* ProductFormScreen::makeField(FormField field, const QString& label, const QString& hint,
                                           bool numeric) {
    auto* box = new FormFieldBox(label, hint);
    if (numeric)
        box->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_fields[size_t(field)] = box;
    return box;
}

QToolButton* ProductFormScreen::makeCurrencyButton(FormField field) {
    auto* button = new QToolButton;
    button->setObjectName(field == FormField::Price ? QStringLiteral("priceCurrency")
                                                    : QStringLiteral("costCurrency"));
    button->setToolTip(QStringLiteral("Moneda"));
    button->setAccessibleName(QStringLiteral("Moneda"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    // The code carries its own arrow.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setTextStyle(button, withWeight(appTextTheme().bodyLarge, 600).font, AppColors::label());
    auto* menu = new VrMenu(button);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, field] {
        menu->clear();
        for (const CurrencyChoice& choice : m_flow->currencyChoices(field)) {
            const QString code = choice.code;
            QAction* action = menu->addCheckEntry(
                choice.label, choice.current, [this, field, code] { m_flow->chooseCurrency(field, code); });
            action->setEnabled(choice.enabled);
        }
    });
    button->setMenu(menu);
    return button;
}

QWidget* ProductFormScreen::buildPhoto() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* frame = new QWidget;
    frame->setFixedSize(112, 112);
    std::shared_ptr<ProductImageCache> cache;
    try {
        cache = m_flow->container().read(productImageCacheProvider);
    } catch (...) {
        qCInfo(lcProducts, "no image cache for the form's photo: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
    }
    m_thumb = new ProductThumb(QString(), std::nullopt, std::nullopt, 112, 24, cache, frame);
    auto* badge = new CameraBadge(frame);
    badge->move(112 - 34, 112 - 34);
    m_photoButton = new PhotoButton(frame, [this] {
        fireAndForget(pickPhoto(), lcProducts(), QStringLiteral("picking the product's photo"));
    });
    m_photoButton->setObjectName(QStringLiteral("photo"));
    column->addWidget(m_photoButton, 0, Qt::AlignHCenter);
    m_photoCaption =
        new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall), 0, Qt::AlignHCenter);
    column->addWidget(m_photoCaption);
    m_enhance = new QPushButton(QStringLiteral("Mejorar foto"));
    m_enhance->setObjectName(QStringLiteral("enhancePhoto"));
    m_enhance->setProperty("variant", QStringLiteral("text"));
    m_enhance->setCursor(Qt::PointingHandCursor);
    connect(m_enhance, &QPushButton::clicked, this,
            [this] { fireAndForget(enhancePhoto(), lcProducts(), QStringLiteral("enhancing a photo")); });
    column->addWidget(m_enhance, 0, Qt::AlignHCenter);
    return box;
}

QWidget* ProductFormScreen::buildBasics() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        makeField(FormField::Name, QStringLiteral("Nombre"), QStringLiteral("Ej.: Refresco de lata"), false));
    FormFieldBox* price = makeField(FormField::Price, QStringLiteral("Precio de venta (CUP)"),
                                    QStringLiteral("Ej.: 1500"), true);
    m_priceCurrency = makeCurrencyButton(FormField::Price);
    price->addTrailing(m_priceCurrency);
    column->addWidget(price);
    if (!m_flow->isEditing()) {
        FormFieldBox* stock = makeField(FormField::InitialStock, QStringLiteral("Stock inicial"),
                                        QStringLiteral("Ej.: 24"), true);
        stock->setNote(QStringLiteral("Lo que tienes ahora. Luego cambia con compras y ventas."));
        column->addWidget(stock);
    }
    FormFieldBox* unit = makeField(FormField::Unit, QStringLiteral("Unidad"), QString(), false);
    unit->setNote(QStringLiteral("Cómo lo vendes: unidad, libra, caja…"));
    unit->edit()->setReadOnly(true);
    unit->edit()->setCursor(Qt::PointingHandCursor);
    unit->edit()->addAction(glyphIcon(kDropDown, 22, AppColors::secondaryLabel()),
                            QLineEdit::TrailingPosition);
    unit->edit()->installEventFilter(this);
    column->addWidget(unit);
    return box;
}

QWidget* ProductFormScreen::buildCostAndCategory() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    FormFieldBox* cost =
        makeField(FormField::Cost, QStringLiteral("Costo (CUP)"), QStringLiteral("Ej.: 1000"), true);
    m_costCurrency = makeCurrencyButton(FormField::Cost);
    cost->addTrailing(m_costCurrency);
    column->addWidget(cost);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kInfo.text());
    setTextStyle(icon, VrIcons::font(18), AppColors::secondaryLabel());
    infoRow->addWidget(icon, 0, Qt::AlignTop);
    m_info = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall));
    infoRow->addWidget(m_info, 1);
    column->addLayout(infoRow);
    m_category = new CategoryField(m_flow->container(), m_flow->categoryId(),
                                   [this](const std::optional<QString>& id) { m_flow->setCategoryId(id); });
    column->addWidget(m_category);
    return box;
}

QWidget* ProductFormScreen::buildBarcode() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    FormFieldBox* sku = makeField(FormField::Sku, QStringLiteral("Código / SKU (opcional)"),
                                  QStringLiteral("Escríbelo o escanéalo"), false);
    m_scan = new IconButton(kScan, 24, QStringLiteral("Escanear código"));
    m_scan->setObjectName(QStringLiteral("scan"));
    m_scan->setFocusPolicy(Qt::StrongFocus);
    connect(m_scan, &QToolButton::clicked, this,
            [this] { fireAndForget(scan(), lcProducts(), QStringLiteral("scanning a barcode")); });
    sku->addTrailing(m_scan);
    connect(sku->edit(), &QLineEdit::returnPressed, this, [this] {
        fireAndForget(m_flow->lookup(m_flow->text(FormField::Sku)), lcProducts(),
                      QStringLiteral("looking a barcode up"));
    });
    column->addWidget(sku);
    if (!m_flow->isEditing()) {
        auto* holder = new QWidget;
        m_hitLayout = new QVBoxLayout(holder);
        m_hitLayout->setContentsMargins(0, 0, 0, 0);
        m_hitBox = new AnimatedSize(holder, motionDur(kHitMs));
        m_hitBox->setOpen(true, false);
        column->addWidget(m_hitBox);
    }
    return box;
}

QWidget* ProductFormScreen::buildMoreOptions() {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_moreHeader = new FoldHeader(0, [this] { m_flow->setMoreOpen(!m_flow->isMoreOpen()); });
    m_moreHeader->setObjectName(QStringLiteral("moreOptions"));
    m_moreHeader->setAccessibleLabel(QStringLiteral("Más opciones"));
    m_moreHeader->setMinimumHeight(60);
    auto* row = new QHBoxLayout(m_moreHeader);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kOptions.text());
    setTextStyle(icon, VrIcons::font(24), AppColors::accent());
    row->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(QStringLiteral("Más opciones"), withWeight(text.titleMedium, 600)));
    words->addWidget(new TextBlock(m_flow->moreOptionsSubtitle(), withSecondaryColor(text.bodySmall)));
    row->addLayout(words, 1);
    auto* chevron = new Chevron(20);
    m_moreChevron = chevron;
    row->addWidget(chevron);
    stack->addWidget(m_moreHeader);

    auto* options = new QWidget;
    m_moreColumn = new QVBoxLayout(options);
    m_moreColumn->setContentsMargins(16, 4, 16, 16);
    m_moreColumn->setSpacing(10);
    if (!m_flow->isEditing()) {
        FormFieldBox* description =
            makeField(FormField::Description, QStringLiteral("Descripción (opcional)"),
                      QStringLiteral("Ej.: Lata de 330 ml, fría"), false);
        m_moreColumn->addWidget(description);
    }
    FormFieldBox* pack = makeField(FormField::PackSize, QStringLiteral("Contenido por paquete (opcional)"),
                                   QStringLiteral("Ej.: 5"), true);
    pack->setNote(QStringLiteral("Cuánto trae cada paquete, en la unidad elegida."));
    m_moreColumn->addWidget(pack);
    m_fraction = switchRow(m_moreColumn, QStringLiteral("Fraccionable"),
                           QStringLiteral("Permite vender partes, por ejemplo media libra"));
    connect(m_fraction, &QCheckBox::toggled, this, [this](bool on) { m_flow->setAllowsFraction(on); });
    FormFieldBox* minStock =
        makeField(FormField::MinStock, QStringLiteral("Stock mínimo"), QStringLiteral("Ej.: 5"), true);
    minStock->setNote(QStringLiteral("Si te queda esta cantidad o menos, te avisamos «quedan pocos»."));
    m_moreColumn->addWidget(minStock);
    m_catalog = switchRow(m_moreColumn, QStringLiteral("Mostrar en el catálogo"),
                          QStringLiteral("Los clientes lo ven en el enlace del catálogo"));
    connect(m_catalog, &QCheckBox::toggled, this, [this](bool on) { m_flow->setShowInCatalog(on); });
    if (m_flow->isEditing()) {
        // The tiers and the discount sections come once the product's price is known (refreshOnLoad), here.
        m_discountSlot = new QWidget;
        auto* slot = new QVBoxLayout(m_discountSlot);
        slot->setContentsMargins(0, 0, 0, 0);
        slot->setSpacing(10);
        m_moreColumn->addWidget(m_discountSlot);
        m_active =
            switchRow(m_moreColumn, QStringLiteral("Activo"),
                      QStringLiteral("Desactivar en lugar de borrar: conserva el historial de ventas"));
        connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_flow->setActive(on); });
    }
    m_moreBody = new AnimatedSize(options, AccordionSection::kFoldMs);
    stack->addWidget(m_moreBody);
    return new KeyCard(content, nullptr, QMargins(), QMargins(), QString(), KeyCardKind::List);
}

QWidget* ProductFormScreen::buildSave() {
    m_save = new KeyButton(
        {.label = QStringLiteral("Guardar"),
         .onPressed = [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); },
         .variant = KeyVariant::Primary,
         .expand = true});
    m_save->setObjectName(QStringLiteral("save"));
    m_shake = new Shake(m_save);
    return m_shake;
}

QWidget* ProductFormScreen::buildLinks() {
    m_links = new QWidget;
    auto* column = new QVBoxLayout(m_links);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    if (!m_flow->isEditing()) {
        m_links->hide();
        return m_links;
    }
    column->addWidget(section(QStringLiteral("Más sobre este producto")));
    QPushButton* movements = outlinedLink(QStringLiteral("Ver movimientos de inventario"));
    connect(movements, &QPushButton::clicked, this, [this] { openInventory(); });
    column->addWidget(movements);
    QPushButton* stats = outlinedLink(QStringLiteral("Ver estadísticas"));
    connect(stats, &QPushButton::clicked, this, [this] { openStatistics(); });
    column->addWidget(stats);
    m_costHistory = outlinedLink(QStringLiteral("Historial de costos"));
    connect(m_costHistory, &QPushButton::clicked, this, [this] {
        fireAndForget(openCostHistory(), lcProducts(), QStringLiteral("opening the cost history"));
    });
    column->addWidget(m_costHistory);
    m_delete = outlinedLink(QStringLiteral("Eliminar producto"));
    m_delete->setObjectName(QStringLiteral("deleteProduct"));
    m_delete->setProperty("tone", QStringLiteral("danger"));
    connect(m_delete, &QPushButton::clicked, this,
            [this] { fireAndForget(remove(), lcProducts(), QStringLiteral("deleting a product")); });
    column->addWidget(m_delete);
    return m_links;
}

void ProductFormScreen::bindTexts() {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        FormFieldBox* box = m_fields[i];
        if (!box)
            continue;
        const auto field = FormField(i);
        connect(box->edit(), &QLineEdit::textEdited, this,
                [this, field](const QString& text) { m_flow->setText(field, text); });
        if (field == FormField::Sku || field == FormField::Unit)
            continue;
        if (field == FormField::MinStock)
            connect(box->edit(), &QLineEdit::returnPressed, this,
                    [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); });
        else
            connect(box->edit(), &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
}

// --- showing the flow

void ProductFormScreen::refreshOnLoad() {
    m_category->setCurrentId(m_flow->categoryId());
    if (m_flow->isEditing() && m_flow->isLoaded() && !m_tiersBuilt) {
        m_tiersBuilt = true;
        m_tiers =
            new ProductPriceTiersSection(m_flow->container(), *m_flow->productId(), m_flow->storedPrice());
        m_tiers->setObjectName(QStringLiteral("tiers"));
        m_discount =
            new ProductDiscountSection(m_flow->container(), *m_flow->productId(), m_flow->storedPrice());
        m_discountSlot->layout()->addWidget(m_tiers);
        m_discountSlot->layout()->addWidget(m_discount);
        // Made once the product is loaded, the sections' controls would otherwise come last to Tab.
        QList<QWidget*> controls;
        for (QWidget* section : {static_cast<QWidget*>(m_tiers), static_cast<QWidget*>(m_discount)})
            for (QWidget* w = section->nextInFocusChain(); section->isAncestorOf(w);
                 w = w->nextInFocusChain())
                if (w->focusPolicy() & Qt::TabFocus)
                    controls << w;
        chainAfter(m_catalog, controls);
    }
    refresh();
}

void ProductFormScreen::refresh() {
    const ProductFormFlow& flow = *m_flow;
    // What the user typed is there already and stays untouched; what the flow put in is taken.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]) {
            m_fields[i]->setText(flow.text(FormField(i)));
            m_fields[i]->setError(flow.error(FormField(i)));
        }
    const auto currencyNote = [&](FormField field) {
        m_fields[size_t(field)]->setNote(flow.equivalent(field));
    };
    m_fields[size_t(FormField::Price)]->setLabel(QStringLiteral("Precio de venta (") +
                                                 flow.currency(FormField::Price) + QLatin1Char(')'));
    m_fields[size_t(FormField::Cost)]->setLabel(QStringLiteral("Costo (") + flow.currency(FormField::Cost) +
                                                QLatin1Char(')'));
    currencyNote(FormField::Price);
    currencyNote(FormField::Cost);
    m_priceCurrency->setText(flow.currency(FormField::Price) + QStringLiteral(" ▾"));
    m_costCurrency->setText(flow.currency(FormField::Cost) + QStringLiteral(" ▾"));
    m_info->setText(flow.currencyInfo());
    m_fields[size_t(FormField::PackSize)]->setSuffix(flow.packSuffix());

    m_thumb->setName(flow.text(FormField::Name));
    // Decoding a photo is not free: only a new one is decoded, not one per keystroke.
    if (flow.shownPhotoBytes() != m_shownBytes) {
        m_shownBytes = flow.shownPhotoBytes();
        m_thumb->setBytes(m_shownBytes);
    }
    m_thumb->setAddress(flow.shownPhotoAddress());
    m_photoCaption->setText(flow.photoCaption());
    m_enhance->setVisible(flow.canEnhancePhoto());

    m_fraction->setChecked(flow.allowsFraction());
    m_catalog->setChecked(flow.showsInCatalog());
    m_catalog->setEnabled(flow.isEditing());
    if (m_active)
        m_active->setChecked(flow.isActive());
    if (m_discount)
        m_discount->setVisible(flow.showsInCatalog());
    m_enhance->setEnabled(!flow.isEnhancing());

    m_moreHeader->setExpanded(flow.isMoreOpen());
    static_cast<Chevron*>(m_moreChevron)->setUp(flow.isMoreOpen());
    if (m_moreBody->isOpen() != flow.isMoreOpen()) {
        m_moreBody->setDuration(motionDur(AccordionSection::kFoldMs));
        m_moreBody->setOpen(flow.isMoreOpen(), motionDur(AccordionSection::kFoldMs) > 0);
    }

    const bool busy = flow.isBusy();
    if (flow.isSaved()) {
        m_save->setSpec({.label = QStringLiteral("Guardado"),
                         .onPressed = nullptr,
                         .icon = VrIcons::check,
                         .variant = KeyVariant::Success,
                         .expand = true});
    } else {
        m_save->setSpec(
            {.label = QStringLiteral("Guardar"),
             .onPressed =
                 busy ? std::function<void()>()
                      : [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); },
             .variant = KeyVariant::Primary,
             .loading = busy,
             .expand = true});
    }
    m_shake->setTrigger(flow.shakeCount());
    if (m_costHistory)
        m_costHistory->setVisible(flow.isAdmin());
    if (m_delete) {
        m_delete->setVisible(flow.isAdmin());
        m_delete->setEnabled(!busy);
    }
    refreshHit();
}

void ProductFormScreen::refreshHit() {
    if (!m_hitLayout)
        return;
    const ProductFormFlow& flow = *m_flow;
    const int state = flow.isLookupRunning() ? 1 : flow.isLookupNotFound() ? 2 : flow.hit() ? 3 : 0;
    if (state == m_shownHitState && flow.hit() == m_shownHit)
        return;
    m_shownHitState = state;
    m_shownHit = flow.hit();
    if (m_hitCard) {
        m_hitCard->hide();
        m_hitCard->deleteLater();
    }
    m_hitCard = nullptr;
    m_useHit = nullptr;
    m_dismissHit = nullptr;
    const AppTextTheme text = appTextTheme();
    if (state == 1 || state == 2) {
        m_hitCard =
            new TextBlock(state == 1 ? QStringLiteral("Buscando el producto…")
                                     : QStringLiteral("No encontramos este producto; puedes escribirlo tú."),
                          withSecondaryColor(text.bodySmall));
    } else if (state == 3) {
        const BarcodeHit& hit = *flow.hit();
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ProductThumb(hit.name, std::nullopt, hit.photo, 56, 12), 0, Qt::AlignTop);
        QString found = QStringLiteral("Encontramos este producto: ") + hit.fullName();
        if (!hit.quantityText.isEmpty())
            found += QStringLiteral(" (") + hit.quantityText + QLatin1Char(')');
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(new TextBlock(found, withWeight(text.bodyMedium, 600)));
        if (const std::optional<QString> source = hit.sourceLabel())
            words->addWidget(new TextBlock(*source, withSecondaryColor(text.bodySmall)));
        row->addLayout(words, 1);
        column->addLayout(row);
        column->addWidget(new TextBlock(
            QStringLiteral("Solo se rellenan los campos vacíos. El precio y el costo los pones tú."),
            withSecondaryColor(text.bodySmall)));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_useHit = new QPushButton(QStringLiteral("Usar estos datos"));
        m_useHit->setObjectName(QStringLiteral("useHit"));
        m_useHit->setMinimumHeight(48);
        connect(m_useHit, &QPushButton::clicked, this, [this] { m_flow->useHit(); });
        m_dismissHit = outlinedLink(QStringLiteral("No, gracias"));
        m_dismissHit->setObjectName(QStringLiteral("dismissHit"));
        connect(m_dismissHit, &QPushButton::clicked, this, [this] { m_flow->dismissHit(); });
        buttons->addWidget(m_useHit, 1);
        buttons->addWidget(m_dismissHit, 1);
        column->addLayout(buttons);
        m_hitCard =
            new KeyCard(inner, nullptr, QMargins(14, 14, 14, 14), QMargins(), QString(), KeyCardKind::List);
    }
    if (m_hitCard) {
        m_hitCard->setObjectName(QStringLiteral("hitCard"));
        m_hitLayout->addWidget(m_hitCard);
    }
    // Made after the rest of the form, its buttons would otherwise come last to Tab, after the links.
    if (m_useHit)
        chainAfter(m_scan, {m_useHit, m_dismissHit});
    m_hitBox->setDuration(motionDur(kHitMs));
    m_hitBox->refresh(motionDur(kHitMs) > 0);
    if (state == 3)
        revealHitCard();
}

void ProductFormScreen::revealHitCard() {
    // The answer may land below the window's edge: the page scrolls to it once it has grown.
    QPointer<QWidget> card = m_hitCard;
    const auto reveal = [this, card] {
        if (card)
            m_scroll->ensureWidgetVisible(card, 0, 16);
    };
    if (m_hitBox->animation()->state() == QAbstractAnimation::Running)
        connect(m_hitBox->animation(), &QVariantAnimation::finished, card, reveal, Qt::SingleShotConnection);
    else
        QMetaObject::invokeMethod(this, reveal, Qt::QueuedConnection);
}

// --- what the user does

QCoro::Task<> ProductFormScreen::pickPhoto() {
    if (m_pickingPhoto)
        co_return;
    QPointer<ProductFormScreen> self(this);
    m_pickingPhoto = this;
    std::optional<QByteArray> picked;
    std::exception_ptr failure;
    try {
        picked = co_await pickProductPhoto(this, m_flow->container(), m_flow->canRemovePhoto());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_pickingPhoto = nullptr;
    if (failure) {
        showMessage(friendlyError(failure), true);
        co_return;
    }
    if (picked)
        m_flow->setPhotoBytes(picked);
}

QCoro::Task<> ProductFormScreen::chooseUnit() {
    QPointer<ProductFormScreen> self(this);
    const std::optional<QString> unit = co_await showUnitPicker(this, m_flow->text(FormField::Unit));
    if (!self || !unit)
        co_return;
    m_flow->setText(FormField::Unit, *unit);
    field(FormField::Unit)->edit()->setFocus();
}

QCoro::Task<> ProductFormScreen::scan() {
    QPointer<ProductFormScreen> self(this);
    const std::optional<QString> code = co_await scanBarcode(this, m_flow->container());
    if (!self || !code)
        co_return;
    m_flow->setText(FormField::Sku, *code);
    co_await m_flow->lookup(*code);
}

QCoro::Task<> ProductFormScreen::remove() {
    if (!m_flow->productId() || m_flow->isBusy())
        co_return;
    QPointer<ProductFormScreen> self(this);
    QPointer<ProductFormFlow> flow(m_flow);
    const bool removed =
        co_await confirmAndDeleteProduct(this, m_flow->container(), *m_flow->productId(), [flow](bool busy) {
            if (flow)
                flow->setBusy(busy);
        });
    if (removed && self)
        self->m_navigation.close();
}

QCoro::Task<> ProductFormScreen::save() {
    co_await m_flow->save();
}

QCoro::Task<bool> ProductFormScreen::leave() {
    co_return co_await m_flow->leave();
}

QCoro::Task<> ProductFormScreen::backRequested() {
    co_await leave();
}

QCoro::Task<> ProductFormScreen::enhancePhoto() {
    co_await m_flow->enhancePhoto();
}

void ProductFormScreen::openInventory() {
    if (m_flow->productId())
        m_navigation.push(QStringLiteral("/inventario/") + *m_flow->productId());
}

void ProductFormScreen::openStatistics() {
    const QString name = m_flow->text(FormField::Name).trimmed();
    m_navigation.push(comingSoon(name.isEmpty() ? QStringLiteral("Estadísticas") : name));
}

QCoro::Task<> ProductFormScreen::openCostHistory() {
    if (!m_flow->productId())
        co_return;
    const QString name = m_flow->text(FormField::Name).trimmed();
    co_await showCostHistory(this, m_flow->container(), *m_flow->productId(),
                             name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

// --- host

void ProductFormScreen::showMessage(const QString& text, bool error) {
    verallo::showMessage(this, text, error);
}

void ProductFormScreen::celebrate() {
    verallo::celebrate(this, CelebrationLevel::Small);
}

QCoro::Task<bool> ProductFormScreen::confirmBelowCost() {
    co_return co_await verallo::confirmBelowCost(this);
}

QCoro::Task<bool> ProductFormScreen::confirmDiscard() {
    co_return co_await verallo::confirmDiscard(this);
}

void ProductFormScreen::showEnhancing(bool running) {
    if (running && !m_enhancing) {
        m_enhancing = openEnhancingDialog(this);
    } else if (!running && m_enhancing) {
        m_enhancing->pop();
        m_enhancing = nullptr;
    }
}

QCoro::Task<bool> ProductFormScreen::chooseEnhanced(QByteArray before, QByteArray after) {
    co_return co_await chooseEnhancedPhoto(this, std::move(before), std::move(after));
}

void ProductFormScreen::close() {
    m_navigation.close();
}

// --- keyboard and the router

void ProductFormScreen::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter && (event->modifiers() & Qt::ControlModifier)) ||
        (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier)) {
        fireAndForget(save(), lcProducts(), QStringLiteral("saving a product"));
        return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        fireAndForget(backRequested(), lcProducts(), QStringLiteral("leaving the product form"));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProductFormScreen::eventFilter(QObject* watched, QEvent* event) {
    if (m_fields[size_t(FormField::Unit)] && watched == field(FormField::Unit)->edit()) {
        bool open = false;
        if (event->type() == QEvent::MouseButtonRelease)
            open = true;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                   key == Qt::Key_F4 || key == Qt::Key_Down;
        }
        if (open) {
            fireAndForget(chooseUnit(), lcProducts(), QStringLiteral("choosing a unit"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProductFormScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guardLeaving();
    if (!m_focused) {
        // The user starts with the name.
        m_focused = true;
        if (!window()->focusWidget() || !isAncestorOf(window()->focusWidget()))
            field(FormField::Name)->edit()->setFocus(Qt::OtherFocusReason);
    }
}

void ProductFormScreen::guardLeaving() {
    if (m_guarded)
        return;
    Router* router = Router::showing(this);
    if (!router)
        return;
    m_guarded = true;
    QPointer<ProductFormFlow> flow(m_flow);
    router->setLeaveGuard(this, LeaveGuard{[flow] { return flow && flow->needsLeaveConfirmation(); },
                                           [flow]() -> QCoro::Task<bool> {
                                               if (!flow)
                                                   co_return true;
                                               co_return co_await flow->confirmLeave();
                                           }});
}

QWidget* makeProductFormScreen(ProviderContainer& container, std::optional<QString> productId) {
    return new ProductFormScreen(container, std::move(productId));
}

} // namespace verallo
