/*
 * Assembles the product form from its sections and links them to one flow that holds the state.
 * Typing and clicks go from the widgets to the flow; the flow answers with its changed signal, on
 * which refresh() writes the whole state back to the widgets. The flow also calls the screen as
 * its host for messages, questions, the enhancing dialog and closing. Actions that wait are
 * coroutines started with fireAndForget, and those that touch the screen after a wait first check
 * that it still exists. The sections must be built before bindTexts(), because they fill m_fields.
 */
#include "features/products/ui/product_form_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/celebrations.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/shake.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/category_field.h"
#include "features/products/ui/confirm_delete_product.h"
#include "features/products/ui/cost_history_screen.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/photo_enhance_dialogs.h"
#include "features/products/ui/product_form_barcode.h"
#include "features/products/ui/product_form_basics.h"
#include "features/products/ui/product_form_cost.h"
#include "features/products/ui/product_form_links.h"
#include "features/products/ui/product_form_more.h"
#include "features/products/ui/product_form_photo.h"
#include "features/products/ui/product_photo_picker.h"
#include "features/products/ui/product_stats_location.h"
#include "features/products/ui/unit_picker.h"
#include "features/scanner/ui/scanner_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

constexpr VrIcon kBack{0xe5c4};

// Builds the default way out of the form and on to other pages. The screen is held weakly, but the
// container by plain pointer, so it must outlive both callbacks. The router is looked up at each
// call, not when the form is built.
ProductFormNavigation routerNavigation(QWidget* screen, ProviderContainer& container) {
    ProviderContainer* scope = &container;
    QPointer<QWidget> page(screen);
    return {[page, scope] {
                Router* router = page ? Router::showing(page) : nullptr;
                if (!router)
                    router = scope->read(routerProvider);
                if (!router)
                    return;
                // Pops only when this screen is the one on top and has a page under it. A form
                // that is the first page has nothing to go back to, so it goes to the product list
                // instead.
                if (router->currentScreen() == page && router->canPop())
                    router->pop();
                else
                    router->go(QStringLiteral("/productos"));
            },
            [scope](const QString& location) {
                // The router and the location are passed as parameters because a coroutine copies
                // those into its own frame. Captures would live in the temporary lambda, which is
                // gone once the coroutine has suspended.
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

// The screen is both the flow's host and its Qt parent. The navigation is taken or replaced as a
// whole, judged by close alone: a caller that gives close must give push as well, and a push given
// without close is dropped.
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
    // Reached with Tab but not focused by a click, so clicking it leaves the focus in the field
    // being edited.
    m_back->setFocusPolicy(Qt::TabFocus);
    connect(m_back, &QToolButton::clicked, this, [this] {
        fireAndForget(backRequested(), lcProducts(), QStringLiteral("leaving the product form"));
    });
    barRow->addWidget(m_back);
    // The title is read from the flow once, here; refresh() does not touch it.
    m_title = new TextBlock(m_flow->title(), soraStyle(text.titleLarge, 20, -0.3, 650));
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);
    outer->addWidget(bar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 32);
    column->setSpacing(14);

    using namespace product_form;
    m_photo = new ProductFormPhoto(
        m_flow,
        [this] { fireAndForget(pickPhoto(), lcProducts(), QStringLiteral("picking the product's photo")); },
        [this] { fireAndForget(enhancePhoto(), lcProducts(), QStringLiteral("enhancing a photo")); });
    column->addWidget(m_photo);
    column->addWidget(sectionTitle(QStringLiteral("Lo básico")));
    m_basics = new ProductFormBasics(m_flow, m_fields, [this] {
        fireAndForget(chooseUnit(), lcProducts(), QStringLiteral("choosing a unit"));
    });
    column->addWidget(m_basics);
    column->addWidget(sectionTitle(QStringLiteral("Costo y categoría"),
                                   QStringLiteral("El costo es privado: tus clientes nunca lo ven.")));
    m_cost = new ProductFormCost(m_flow, m_fields);
    column->addWidget(m_cost);
    column->addWidget(sectionTitle(QStringLiteral("Código de barras")));
    // The second callback uses m_scroll, which is set only further down, so the section must not
    // call it while it is being constructed.
    m_barcode = new ProductFormBarcode(
        m_flow, m_fields,
        [this] { fireAndForget(scan(), lcProducts(), QStringLiteral("scanning a barcode")); },
        [this](QWidget* card) { m_scroll->ensureWidgetVisible(card, 0, 16); });
    column->addWidget(m_barcode);
    m_more = new ProductFormMore(m_flow, m_fields);
    column->addWidget(m_more->widget());
    column->addWidget(buildSave());
    m_links = new ProductFormLinks(
        m_flow,
        {.openInventory = [this] { openInventory(); },
         .openStatistics = [this] { openStatistics(); },
         .openCostHistory =
             [this] {
                 fireAndForget(openCostHistory(), lcProducts(), QStringLiteral("opening the cost history"));
             },
         .remove = [this] { fireAndForget(remove(), lcProducts(), QStringLiteral("deleting a product")); }});
    column->addWidget(m_links);
    column->addStretch(1);
    m_scroll = verticalScroll(content);
    m_scroll->setObjectName(QStringLiteral("productFormScroll"));
    // The 32 makes up for the 16-pixel margins on both sides of the content: 672 in all leaves 640
    // for the fields.
    outer->addWidget(new VrColumn(m_scroll, kColumnWidth + 32), 1);

    // The first refreshOnLoad() is called by hand, after the fields are bound and the signals
    // connected, to show the state the flow already has.
    bindTexts();
    connect(m_flow, &ProductFormFlow::changed, this, [this] { refresh(); });
    connect(m_flow, &ProductFormFlow::textsReplaced, this, [this] { refreshOnLoad(); });
    refreshOnLoad();
}

ProductFormScreen::~ProductFormScreen() = default;

// Only the price and the cost have a currency; other fields give null.
QToolButton* ProductFormScreen::currencyButton(FormField field) const {
    if (field == FormField::Price)
        return m_basics->priceCurrency();
    return field == FormField::Cost ? m_cost->costCurrency() : nullptr;
}

ProductThumb* ProductFormScreen::thumb() const {
    return m_photo->thumb();
}

QWidget* ProductFormScreen::photoButton() const {
    return m_photo->button();
}

TextBlock* ProductFormScreen::photoCaption() const {
    return m_photo->caption();
}

QPushButton* ProductFormScreen::enhanceButton() const {
    return m_photo->enhanceButton();
}

TextBlock* ProductFormScreen::currencyInfo() const {
    return m_cost->currencyInfo();
}

CategoryField* ProductFormScreen::categoryField() const {
    return m_cost->categoryField();
}

IconButton* ProductFormScreen::scanButton() const {
    return m_barcode->scanButton();
}

QWidget* ProductFormScreen::hitCard() const {
    return m_barcode->hitCard();
}

QPushButton* ProductFormScreen::useHitButton() const {
    return m_barcode->useHitButton();
}

QPushButton* ProductFormScreen::dismissHitButton() const {
    return m_barcode->dismissHitButton();
}

FoldHeader* ProductFormScreen::moreHeader() const {
    return m_more->header();
}

AnimatedSize* ProductFormScreen::moreBody() const {
    return m_more->body();
}

QCheckBox* ProductFormScreen::fractionSwitch() const {
    return m_more->fractionSwitch();
}

QCheckBox* ProductFormScreen::catalogSwitch() const {
    return m_more->catalogSwitch();
}

QCheckBox* ProductFormScreen::activeSwitch() const {
    return m_more->activeSwitch();
}

ProductPriceTiersSection* ProductFormScreen::tiersSection() const {
    return m_more->tiers();
}

ProductDiscountSection* ProductFormScreen::discountSection() const {
    return m_more->discount();
}

QWidget* ProductFormScreen::linksSection() const {
    return m_links;
}

QPushButton* ProductFormScreen::costHistoryButton() const {
    return m_links->costHistoryButton();
}

QPushButton* ProductFormScreen::deleteButton() const {
    return m_links->deleteButton();
}

// --- building

QWidget* ProductFormScreen::buildSave() {
    m_save = new KeyButton(
        {.label = QStringLiteral("Guardar"),
         .onPressed = [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); },
         .variant = KeyVariant::Primary,
         .expand = true});
    m_save->setObjectName(QStringLiteral("save"));
    // The layout gets the Shake wrapper, while refresh() changes the button inside it through
    // m_save.
    m_shake = new Shake(m_save);
    return m_shake;
}

void ProductFormScreen::bindTexts() {
    for (int i = 0; i < kFormFieldCount; ++i) {
        const auto field = FormField(i);
        FormFieldBox* box = m_fields.at(field);
        if (!box)
            continue;
        // textEdited fires for the user's typing but not for texts set by code, so what refresh()
        // writes into a box does not come back to the flow as an edit.
        connect(box->edit(), &QLineEdit::textEdited, this,
                [this, field](const QString& text) { m_flow->setText(field, text); });
        // These two take part in the typing above, but Enter in them is not bound here.
        if (field == FormField::Sku || field == FormField::Unit)
            continue;
        // Enter in the minimum stock saves the form; in the remaining fields it moves the focus
        // on, as Tab does.
        if (field == FormField::MinStock)
            connect(box->edit(), &QLineEdit::returnPressed, this,
                    [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); });
        else
            connect(box->edit(), &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
}

// --- showing the flow

void ProductFormScreen::refreshOnLoad() {
    // These two sections need an extra step when the flow has replaced the texts; an ordinary
    // change goes straight to refresh().
    m_cost->refreshOnLoad();
    m_more->refreshOnLoad();
    refresh();
}

// Writes the full state each time instead of working out what changed, so it can be called at any
// moment after construction. Sections that want to avoid costly work have to compare for
// themselves, as the photo does.
void ProductFormScreen::refresh() {
    const ProductFormFlow& flow = *m_flow;
    // What the user typed is there already and stays untouched; what the flow put in is taken.
    for (int i = 0; i < kFormFieldCount; ++i)
        if (FormFieldBox* box = m_fields.at(FormField(i))) {
            box->setText(flow.text(FormField(i)));
            box->setError(flow.error(FormField(i)));
        }
    m_basics->refresh();
    m_cost->refresh();
    m_photo->refresh();
    m_more->refresh();

    const bool busy = flow.isBusy();
    // Saved is tested before busy, so a saved form shows the check mark whatever isBusy() says,
    // and the button has no action left.
    if (flow.isSaved()) {
        m_save->setSpec({.label = QStringLiteral("Guardado"),
                         .onPressed = nullptr,
                         .icon = VrIcons::check,
                         .variant = KeyVariant::Success,
                         .expand = true});
    } else {
        // While busy the action is an empty function, so the button does nothing. Both branches
        // give a complete spec, including the label and the variant, because the other branch may
        // have been shown before.
        m_save->setSpec(
            {.label = QStringLiteral("Guardar"),
             .onPressed =
                 busy ? std::function<void()>()
                      : [this] { fireAndForget(save(), lcProducts(), QStringLiteral("saving a product")); },
             .variant = KeyVariant::Primary,
             .loading = busy,
             .expand = true});
    }
    // A count rather than a flag: a second shake goes from 1 to 2 and can be told from the first,
    // while other refreshes pass the same number again.
    m_shake->setTrigger(flow.shakeCount());
    m_links->refresh();
    m_barcode->refresh();
}

// --- what the user does

QCoro::Task<> ProductFormScreen::pickPhoto() {
    // One picker at a time: a second tap or key press while one is open ends here.
    if (m_pickingPhoto)
        co_return;
    QPointer<ProductFormScreen> self(this);
    m_pickingPhoto = this;
    std::optional<QByteArray> picked;
    // The exception is kept instead of being handled in the catch, so that success and failure
    // both pass the check for a living screen before a member is touched.
    std::exception_ptr failure;
    try {
        picked = co_await pickProductPhoto(this, m_flow->container(), m_flow->canRemovePhoto());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the failure is looked at; otherwise one error would keep the picker from
    // opening again.
    m_pickingPhoto = nullptr;
    if (failure) {
        showMessage(friendlyError(failure), true);
        co_return;
    }
    // No value leaves the photo as it is. A value is handed on even when its bytes are empty.
    if (picked)
        m_flow->setPhotoBytes(picked);
}

QCoro::Task<> ProductFormScreen::chooseUnit() {
    // The screen may be destroyed while the picker is open. This pointer lives in the coroutine's
    // frame and turns null then, so it can be tested after the wait when `this` can't.
    QPointer<ProductFormScreen> self(this);
    const std::optional<QString> unit = co_await showUnitPicker(this, m_flow->text(FormField::Unit));
    if (!self || !unit)
        co_return;
    // Setting the text from code does not fire textEdited, so the flow is told directly and its
    // change signal brings the unit to the box.
    m_flow->setText(FormField::Unit, *unit);
    field(FormField::Unit)->edit()->setFocus();
}

QCoro::Task<> ProductFormScreen::scan() {
    QPointer<ProductFormScreen> self(this);
    const std::optional<QString> code = co_await scanBarcode(this, m_flow->container());
    if (!self || !code)
        co_return;
    // The code goes into the field before the lookup starts, so it is kept whatever the lookup
    // finds. No member is used after the last wait, so no second check is needed.
    m_flow->setText(FormField::Sku, *code);
    co_await m_flow->lookup(*code);
}

QCoro::Task<> ProductFormScreen::remove() {
    // A new product has no id and so nothing to delete, and a busy flow must finish first. The id
    // is read below without another test.
    if (!m_flow->productId() || m_flow->isBusy())
        co_return;
    QPointer<ProductFormScreen> self(this);
    // The busy callback has its own weak pointer to the flow, since it can be called when the form
    // is already gone.
    QPointer<ProductFormFlow> flow(m_flow);
    const bool removed =
        co_await confirmAndDeleteProduct(this, m_flow->container(), *m_flow->productId(), [flow](bool busy) {
            if (flow)
                flow->setBusy(busy);
        });
    // The form closes only after a real deletion, and directly rather than through leave(), as
    // there is nothing left to keep.
    if (removed && self)
        self->m_navigation.close();
}

QCoro::Task<> ProductFormScreen::save() {
    co_await m_flow->save();
}

QCoro::Task<bool> ProductFormScreen::leave() {
    co_return co_await m_flow->leave();
}

// Drops the answer of leave(): the back button and Escape start this without waiting for it.
QCoro::Task<> ProductFormScreen::backRequested() {
    co_await leave();
}

QCoro::Task<> ProductFormScreen::enhancePhoto() {
    co_await m_flow->enhancePhoto();
}

void ProductFormScreen::openInventory() {
    // A product that is not stored yet has no id, so no page is opened for it.
    if (m_flow->productId())
        m_navigation.push(QStringLiteral("/inventario/") + *m_flow->productId());
}

void ProductFormScreen::openStatistics() {
    if (!m_flow->productId())
        return;
    // The name is the one in the form, saved or not. A name of spaces only is trimmed to empty and
    // passed as no name at all.
    const QString name = m_flow->text(FormField::Name).trimmed();
    m_navigation.push(productStatsLocation(*m_flow->productId(),
                                           name.isEmpty() ? std::nullopt : std::optional<QString>(name)));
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
    // The namespace is needed: without it the name would find this member, which hides the free
    // function, and the call would not compile. The same holds for the other host methods below
    // that share a name with a free function.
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

// Repeated calls with the same value do nothing, so dialogs do not pile up. m_enhancing turns null
// by itself if the dialog is destroyed earlier, and it is cleared after pop() so that the next run
// opens a new one.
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
    // Ctrl is tested as a bit for Enter because the keypad's Enter also carries the keypad
    // modifier, which an exact comparison would reject. For S the match is exact, so Ctrl+Shift+S
    // is not taken as a save.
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

void ProductFormScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Tried at each show and not in the constructor, because the router showing this screen can be
    // found only once the screen has been placed in it.
    guardLeaving();
    if (!m_focused) {
        // The user starts with the name.
        m_focused = true;
        // Done at the first show only, and not when something inside the form already has the
        // focus, so coming back from another page does not move the cursor.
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
    // Set only once a router was found, so an earlier show without one leaves the next show free
    // to try again.
    m_guarded = true;
    QPointer<ProductFormFlow> flow(m_flow);
    // Both callbacks hold the flow weakly, as the router may call them after the form is
    // destroyed. Then there is nothing to confirm and leaving is allowed.
    router->setLeaveGuard(this, LeaveGuard{[flow] { return flow && flow->needsLeaveConfirmation(); },
                                           [flow]() -> QCoro::Task<bool> {
                                               if (!flow)
                                                   co_return true;
                                               co_return co_await flow->confirmLeave();
                                           }});
}

// Made without a parent, so the caller has to take ownership, and without navigation, so it leads
// through the router.
QWidget* makeProductFormScreen(ProviderContainer& container, std::optional<QString> productId) {
    return new ProductFormScreen(container, std::move(productId));
}

} // namespace verallo
