/*
 * Builds and drives the page where a shop sets home delivery, local pickup and the delivery price
 * of each zone. User input goes into a DeliveryFlow, which holds the working copy; the flow's
 * changed signal leads back to refresh(), which picks one of four stacked pages and, for the form,
 * brings its widgets in line with the flow. The pickup address is written separately, when a
 * configuration is applied, so that a refresh never touches it. Saving, changing a zone's price
 * and leaving are coroutines that may outlive a user's visit, so they hold the screen through a
 * QPointer. Leaving goes through a guard registered with the router, which asks for confirmation
 * while the flow has unsaved changes.
 */
#include "features/catalog/ui/delivery_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/combo_field.h"
#include "app/ui/empty_state.h"
#include "app/ui/flow_layout.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/padded.h"
#include "app/ui/plain_label.h"
#include "app/ui/search_field.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/catalog/data/delivery_flow.h"
#include "features/catalog/ui/price_dialog.h"
#include "features/catalog/ui/zone_list.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kSide = 16;

constexpr VrIcon kLock{0xE897};
constexpr VrIcon kOffline{0xE02A};

// The values are indexes into the stacked widget. The constructor inserts the pages in this same
// order, because inserting past the end only appends: a page added out of turn would land on
// another index than its name.
enum Page { LoadingPage, DeniedPage, PlaceholderPage, FormPage };

// A setting's row on a card: its title and subtitle, and the switch that turns it on and off.
QWidget* switchRow(QCheckBox* toggle, const QString& title, const QString& subtitle) {
    // The caller creates the toggle and keeps its pointer; adding it to the layout makes the row
    // its parent, so it is deleted together with the row.
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(title, text.bodyLarge));
    words->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    layout->addLayout(words, 1);
    // Drawn by the theme as a switch: it turns a way of handing over orders on and off.
    toggle->setProperty("switch", true);
    // The title and subtitle are separate widgets and the box has no text of its own, so a screen
    // reader would otherwise have nothing to announce for it.
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(subtitle);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Sets a new vertical layout on the owner and hands it back through the reference, while returning
// the owner itself. A caller can thus create a widget in one expression and still fill its layout
// afterwards.
QWidget* column(QWidget* owner, QMargins margins, int spacing, QVBoxLayout*& layout) {
    layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return owner;
}

// Lets plain signal handlers and callbacks start a coroutine they cannot await; the text says
// which action was running.
void log(QCoro::Task<> task, const char* what) {
    fireAndForget(std::move(task), lcApp(), QString::fromLatin1(what));
}

} // namespace

// The base class is built first, which is why its bar action can be fetched in the initializer
// list. Index 0 is "Guardar" because it is the first entry of the actions list; another action
// placed before it would change which button m_barSave points to.
DeliveryScreen::DeliveryScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Entrega y recogida"),
               .actions = {textBarAction(QStringLiteral("Guardar"), QStringLiteral("barSave"))},
               .onBack = [this] { log(leave(), "leaving the delivery screen"); }},
              parent),
      m_flow(new DeliveryFlow(container, this)), m_pages(new QStackedWidget),
      m_barSave(static_cast<QPushButton*>(barAction(0))) {
    setObjectName(QStringLiteral("deliveryScreen"));
    connect(m_barSave, &QPushButton::clicked, this, [this] { log(save(), "saving the delivery"); });
    // The keys go through the page in the order it is drawn: the way back, then "Guardar".
    setTabOrder(bar()->backButton(), m_barSave);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_pages->insertWidget(LoadingPage, loading);
    m_denied = new EmptyState(kLock, DeliveryFlow::kDenied);
    m_denied->setObjectName(QStringLiteral("deliveryDenied"));
    m_pages->insertWidget(DeniedPage, m_denied);
    m_placeholder = new EmptyState(kOffline, QString());
    m_placeholder->setObjectName(QStringLiteral("deliveryFailure"));
    m_pages->insertWidget(PlaceholderPage, m_placeholder);
    // The form must exist before the first refresh() below, since refreshForm() uses the widgets
    // that buildPage() creates without checking them for null.
    m_pages->insertWidget(FormPage, buildPage());

    addBody(m_pages);

    // The address is filled only when a configuration is applied, not on every change: the user's
    // own typing also goes to the flow, and setting the text again while typing would throw the
    // cursor to the end.
    connect(m_flow, &DeliveryFlow::configApplied, this, [this] { fillAddress(); });
    connect(m_flow, &DeliveryFlow::changed, this, [this] { refresh(); });
    // If the flow already holds its configuration here, the address is filled at once instead of
    // waiting for a signal that may have no reason to come.
    if (m_flow->isLoaded())
        fillAddress();
    refresh();
}

QWidget* DeliveryScreen::buildPage() {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* body = nullptr;
    QWidget* content = column(new QWidget, QMargins(kSide, 8, kSide, 24), 16, body);
    body->addWidget(
        new TextBlock(QStringLiteral("Tú decides cómo entregas. Todo empieza apagado: tus clientes "
                                     "solo ven lo que actives aquí."),
                      withSecondaryColor(text.bodyMedium)));
    body->addWidget(buildSwitches());
    body->addWidget(buildZoneSection());
    // The button gets its action in refreshForm(), which sets it again on each refresh depending
    // on whether there is something to save.
    m_save = new KeyButton({.label = QStringLiteral("Guardar"), .expand = true});
    m_save->setObjectName(QStringLiteral("saveDelivery"));
    body->addWidget(m_save);
    body->addStretch(1);
    return scrollingColumnOf(content, kColumnWidth);
}

QWidget* DeliveryScreen::buildSwitches() {
    const AppTextTheme text = appTextTheme();
    m_delivery = new QCheckBox;
    m_delivery->setObjectName(QStringLiteral("deliverySwitch"));
    m_pickup = new QCheckBox;
    m_pickup->setObjectName(QStringLiteral("pickupSwitch"));
    // `clicked` comes from the user only: showing the working copy never reaches it.
    connect(m_delivery, &QCheckBox::clicked, this, [this](bool on) { m_flow->setDelivery(on); });
    connect(m_pickup, &QCheckBox::clicked, this, [this](bool on) { m_flow->setPickup(on); });

    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("pickupAddress"));
    m_address->setPlaceholderText(QStringLiteral("Ej.: Calle 23 #456 e/ J e I, Vedado"));
    // The field itself enforces the limit, for typed and for set text alike, so the counter below
    // cannot pass its maximum.
    m_address->setMaxLength(kMaxPickupAddress);
    m_addressCount = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_addressCount->setObjectName(QStringLiteral("addressCount"));
    m_addressCount->setAlignment(Qt::AlignRight);
    // Two signals with different reach: textEdited fires for the user's typing only, so filling
    // the address from the flow does not write it back; textChanged fires for both, so the counter
    // is right in either case.
    connect(m_address, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_flow->setPickupAddress(typed); });
    connect(m_address, &QLineEdit::textChanged, this, [this](const QString& typed) {
        m_addressCount->setText(QString::number(typed.size()) + QLatin1Char('/') +
                                QString::number(kMaxPickupAddress));
    });
    // An empty address set on an empty field changes nothing and emits no signal, so the starting
    // count has to be written by hand.
    m_addressCount->setText(QStringLiteral("0/") + QString::number(kMaxPickupAddress));
    QVBoxLayout* addressColumn = nullptr;
    m_addressBox = column(new QWidget, QMargins(12, 4, 12, 10), 4, addressColumn);
    addressColumn->addWidget(new LabeledField(QStringLiteral("Dirección del local"), m_address));
    addressColumn->addWidget(m_addressCount);

    QVBoxLayout* rows = nullptr;
    // Both switches and the address share this one parent, so that refreshForm() can disable them
    // together while the flow is not editable.
    m_settings = column(new QWidget, QMargins(), 0, rows);
    rows->addWidget(switchRow(m_delivery, QStringLiteral("Entrega a domicilio"),
                              QStringLiteral("Llevas el pedido; el cliente paga el precio de su zona.")));
    rows->addWidget(switchRow(m_pickup, QStringLiteral("Recoger en el local"),
                              QStringLiteral("El cliente pasa a buscar su pedido, sin costo de envío.")));
    rows->addWidget(m_addressBox);
    return new KeyCard(m_settings, {}, QMargins(4, 6, 4, 6), QMargins());
}

// Lays out the card for adding zones, the heading, the note for an empty list, and the box with
// search and cards. Chips, button label and zone cards are left empty here; refreshForm() and the
// methods it calls supply them.
QWidget* DeliveryScreen::buildZoneSection() {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* section = nullptr;
    m_zoneSection = column(new QWidget, QMargins(), 16, section);
    m_zoneSection->setObjectName(QStringLiteral("zoneSection"));

    QVBoxLayout* form = nullptr;
    QWidget* formBody = column(new QWidget, QMargins(12, 8, 12, 12), 10, form);
    form->addWidget(
        new TextBlock(QStringLiteral("Añadir zonas de entrega"), withWeight(text.titleMedium, 600)));
    form->addWidget(
        new TextBlock(QStringLiteral("Elige la provincia, marca los municipios y pon el precio de "
                                     "mensajería."),
                      withSecondaryColor(text.bodyMedium)));
    auto* provinceBox = new ComboField;
    m_provinceBox = provinceBox;
    m_provinceBox->setObjectName(QStringLiteral("province"));
    form->addWidget(new LabeledField(QStringLiteral("Provincia"), m_provinceBox));
    // `activated` comes from the user only: filling and selecting never reach the flow.
    connect(m_provinceBox, &QComboBox::activated, this, [this](int index) {
        // The index is looked up in m_provinceItems, the list last loaded into the box, so the two
        // must always be replaced together, as refreshForm() does.
        if (index >= 0 && index < m_provinceItems.size())
            m_flow->chooseProvince(m_provinceItems[index]);
    });

    QVBoxLayout* picked = nullptr;
    m_provinceForm = column(new QWidget, QMargins(), 10, picked);
    m_chipBox = new QWidget;
    m_chipBox->setObjectName(QStringLiteral("municipalities"));
    m_chipFlow = new FlowLayout(8, 8, m_chipBox);
    m_chipFlow->setContentsMargins(0, 4, 0, 4);
    picked->addWidget(m_chipBox);
    m_price = new QLineEdit;
    m_price->setObjectName(QStringLiteral("zonePrice"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_priceLabeled = new LabeledField(QStringLiteral("Precio de mensajería (CUP)"), m_price);
    picked->addWidget(m_priceLabeled);
    picked->addWidget(new TextBlock(QStringLiteral("El mismo para los municipios marcados. Para otro precio, "
                                                   "añade ese municipio aparte."),
                                    withSecondaryColor(text.bodySmall), 2));
    connect(m_price, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_flow->setPriceText(typed); });
    // Enter goes through the same add() as the button, so the flow decides whether anything is
    // added and the message appears only if it was.
    connect(m_price, &QLineEdit::returnPressed, this, [this] { add(); });
    m_add = new KeyButton({.label = QString(), .expand = true});
    m_add->setObjectName(QStringLiteral("addZones"));
    picked->addWidget(m_add);
    form->addWidget(m_provinceForm);
    m_addCard = new KeyCard(formBody, {}, QMargins(4, 6, 4, 6), QMargins());
    section->addWidget(m_addCard);

    m_zonesHeading = new TextBlock(QString(), withWeight(text.titleMedium, 600));
    m_zonesHeading->setObjectName(QStringLiteral("zonesHeading"));
    section->addWidget(m_zonesHeading);
    m_noZones =
        new TextBlock(QStringLiteral("Todavía no has añadido ninguna. Sin zonas, tus clientes no pueden "
                                     "pedir a domicilio."),
                      withSecondaryColor(text.bodyMedium));
    m_noZones->setObjectName(QStringLiteral("noZones"));
    section->addWidget(m_noZones);

    QVBoxLayout* zones = nullptr;
    m_zonesBox = column(new QWidget, QMargins(), 12, zones);
    m_search = new SearchField(QStringLiteral("Buscar zona"), QStringLiteral("Buscar zona"), 20,
                               [this](const QString& typed) { m_flow->setSearchText(typed); });
    zones->addWidget(m_search);
    m_noMatch = new TextBlock(QStringLiteral("Ninguna zona coincide."), withSecondaryColor(text.bodyMedium));
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    zones->addWidget(m_noMatch);
    // Removing a zone or a whole province goes straight to the flow, while changing a price starts
    // a coroutine, since it has to wait for a dialog.
    m_zoneList = new ZoneList(ZoneList::Actions{
        .edit = [this](const DeliveryZone& zone) { log(editPrice(zone), "changing a zone's price"); },
        .remove = [this](const DeliveryZone& zone) { m_flow->removeZone(zone.province, zone.municipality); },
        .removeProvince = [this](const QString& province) { m_flow->removeProvince(province); }});
    zones->addWidget(m_zoneList);
    m_tapHint = new TextBlock(QStringLiteral("Toca una zona para cambiar su precio."),
                              withSecondaryColor(text.bodySmall));
    zones->addWidget(m_tapHint);
    section->addWidget(m_zonesBox);
    return m_zoneSection;
}

ChoiceChip* DeliveryScreen::chip(const QString& label) const {
    for (ChoiceChip* each : m_chips)
        if (each->text() == label)
            return each;
    return nullptr;
}

void DeliveryScreen::refresh() {
    using Content = DeliveryFlow::Content;
    const Content content = m_flow->content();
    // The bar's button appears only on a loaded form with unsaved changes. During a save it is
    // disabled rather than hidden, as long as the flow still counts as changed.
    m_barSave->setVisible(content == Content::Form && m_flow->isLoaded() && m_flow->isDirty());
    m_barSave->setEnabled(!m_flow->isBusy());
    switch (content) {
    case Content::Loading:
        m_pages->setCurrentIndex(LoadingPage);
        return;
    case Content::Denied:
        m_pages->setCurrentIndex(DeniedPage);
        return;
    // Both failures share one page; only the flow's message tells them apart.
    case Content::Failed:
    case Content::GeoFailed:
        m_placeholder->setMessage(m_flow->message());
        m_pages->setCurrentIndex(PlaceholderPage);
        return;
    case Content::Form:
        break;
    }
    m_pages->setCurrentIndex(FormPage);
    // Reached for the form alone. On the other pages the form's widgets keep their last state
    // until the form is shown again.
    refreshForm();
}

void DeliveryScreen::refreshForm() {
    const DeliveryConfig& working = m_flow->working();
    const bool editable = m_flow->isEditable();
    // While a save runs nothing may change what is being sent: the server's answer replaces the working
    // copy when it comes.
    m_settings->setEnabled(editable);
    m_addCard->setEnabled(editable);
    m_zoneList->setEnabled(editable);
    // Setting a box from code emits no clicked signal, so copying the working values here does not
    // call the flow again and cannot start a loop of refreshes.
    m_delivery->setChecked(working.delivery);
    m_pickup->setChecked(working.pickup);
    m_addressBox->setVisible(working.pickup);
    m_zoneSection->setVisible(working.delivery);

    const bool busy = m_flow->isBusy();
    m_save->setLoading(busy);
    // The button has an action only while there are changes and no save is running; otherwise it
    // gets an empty function, which also drops the action set by an earlier refresh.
    m_save->setOnPressed(!busy && m_flow->isDirty()
                             ? std::function<void()>([this] { log(save(), "saving the delivery"); })
                             : std::function<void()>());

    const QStringList provinces = m_flow->geo().provinces();
    // The box is refilled only when the list of provinces differs, because clearing it on each
    // refresh would lose its selection and close to nothing would be gained.
    if (provinces != m_provinceItems) {
        const QSignalBlocker quiet(m_provinceBox);
        m_provinceBox->clear();
        m_provinceBox->addItems(provinces);
        m_provinceItems = provinces;
    }
    {
        const QSignalBlocker quiet(m_provinceBox);
        const std::optional<QString>& province = m_flow->province();
        // With provinces A, B and C, a chosen B gives index 1. No choice gives -1, and so does a
        // province missing from the list, since indexOf returns -1; both leave the box without a
        // selection.
        m_provinceBox->setCurrentIndex(province ? int(m_provinceItems.indexOf(*province)) : -1);
    }
    m_provinceForm->setVisible(m_flow->province().has_value());
    refreshChips();
    // While the user types, the field and the flow normally hold the same text, and skipping the
    // call keeps the cursor in place; setText would move it to the end even for equal text.
    if (m_price->text() != m_flow->priceText())
        m_price->setText(m_flow->priceText());
    m_priceLabeled->setError(m_flow->priceError());
    m_add->setLabel(m_flow->addLabel());
    m_add->setOnPressed(m_flow->canAdd() ? std::function<void()>([this] { add(); })
                                         : std::function<void()>());
    refreshZones();
}

// Rebuilds the chips only when the province differs from the one they were made for, kept in
// m_chipsOf. A change of marks keeps the same chips and just syncs them, so a chip is not
// destroyed by the click that marks it.
void DeliveryScreen::refreshChips() {
    if (m_flow->province() != m_chipsOf) {
        m_chipsOf = m_flow->province();
        // The list holds plain pointers, so the chips are deleted one by one before it is cleared;
        // clearing alone would leave the old ones on the page.
        for (ChoiceChip* old : std::as_const(m_chips))
            delete old;
        m_chips.clear();
        DeliveryFlow* flow = m_flow;
        // The chips read their state from the flow through these callbacks instead of storing it.
        // Pressing this one marks all municipalities, or unmarks them if all were marked.
        m_chips.append(new ChoiceChip(
            QStringLiteral("Todos los municipios"), [flow] { return flow->allMarked(); },
            [flow] { flow->setAllMarked(!flow->allMarked()); }));
        // Each callback copies its municipality's name, as the loop's reference is gone by the
        // time the chip is pressed.
        for (const QString& municipality : m_flow->municipalities())
            m_chips.append(new ChoiceChip(
                municipality, [flow, municipality] { return flow->isMarked(municipality); },
                [flow, municipality] { flow->setMarked(municipality, !flow->isMarked(municipality)); }));
        // Made after the rest of the page, the chips are put where they are drawn in the keys' order.
        QWidget* before = m_provinceBox;
        for (ChoiceChip* each : std::as_const(m_chips)) {
            m_chipFlow->addWidget(each);
            setTabOrder(before, each);
            before = each;
        }
    }
    for (ChoiceChip* each : std::as_const(m_chips))
        each->sync();
}

void DeliveryScreen::refreshZones() {
    const DeliveryConfig& working = m_flow->working();
    const bool any = !working.zones.isEmpty();
    m_zonesHeading->setText(m_flow->zonesHeading());
    m_noZones->setVisible(!any);
    m_zonesBox->setVisible(any);
    m_search->setVisible(m_flow->showsSearch());
    m_search->showText(m_flow->searchText());
    // The cards are rebuilt only when the zones themselves differ. Typing in the search leaves
    // them alone and only changes which ones match.
    if (working.zones != m_zoneList->zones()) {
        // The cards are made from all groups, not the matching ones, so that clearing the search
        // can bring back zones it had filtered out without rebuilding.
        m_zoneList->setZones(working.zones, m_flow->allGroups());
        // Rows made now come last in the keys' order; they go back under the search, card by card.
        QWidget* before = m_search;
        // For a card with two rows the keys go from the search to the card's remove-all button,
        // then to the first row's edit area and remove button, then to the second row's. The next
        // card continues from that last button.
        for (ZoneCard* card : m_zoneList->cards()) {
            setTabOrder(before, card->removeAllButton());
            before = card->removeAllButton();
            for (ZoneRow* row : card->rows()) {
                setTabOrder(before, row->editArea());
                setTabOrder(row->editArea(), row->removeButton());
                before = row->removeButton();
            }
        }
    }
    const QList<ZoneGroup> matching = m_flow->groups();
    // Applied on every refresh, also right after a rebuild, so that new cards respect a search
    // already typed.
    m_zoneList->showMatching(matching);
    // This note lies inside m_zonesBox, so with no zones at all it stays out of sight with its
    // parent and only the "no zones" text is seen.
    m_noMatch->setVisible(matching.isEmpty());
}

void DeliveryScreen::fillAddress() {
    // Updates the counter through textChanged, but does not reach the flow, which listens to
    // textEdited.
    m_address->setText(m_flow->working().pickupAddress);
}

void DeliveryScreen::add() {
    if (m_flow->add())
        showMessage(this, DeliveryFlow::kAdded);
}

QCoro::Task<> DeliveryScreen::save() {
    // The screen may be destroyed while the save is awaited. The pointer lives in the coroutine's
    // frame and turns null in that case, so nothing of the screen is touched afterwards.
    QPointer<DeliveryScreen> self(this);
    const CatalogSaveOutcome outcome = co_await m_flow->save();
    // An ignored save says nothing; any other outcome, whatever its kind, shows the message it
    // carries.
    if (!self || outcome.kind == CatalogSaveOutcome::Kind::Ignored)
        co_return;
    showMessage(self, outcome.message);
}

// The zone is taken by value, so the coroutine owns a copy that stays valid during the dialog even
// if the list that supplied it is rebuilt.
QCoro::Task<> DeliveryScreen::editPrice(DeliveryZone zone) {
    if (!m_flow->isEditable())
        co_return;
    QPointer<DeliveryScreen> self(this);
    const std::optional<Decimal> price = co_await askZonePrice(this, zone);
    // No price means there is nothing to apply, and the zone keeps the one it had.
    if (!self || !price)
        co_return;
    self->m_flow->setZonePrice(zone.province, zone.municipality, *price);
}

QCoro::Task<> DeliveryScreen::leave() {
    // Makes sure the guard is registered before going back; without it, unsaved changes would
    // raise no question. If no router is found, nothing happens.
    guardLeaving();
    if (Router* router = Router::showing(this))
        co_await router->back();
}

void DeliveryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guardLeaving();
}

void DeliveryScreen::keyPressEvent(QKeyEvent* event) {
    // Both keys take the same way out as the bar's back button. Returning without calling the base
    // keeps the event accepted, so it does not travel on to a parent widget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        log(leave(), "leaving the delivery screen");
        return;
    }
    QWidget::keyPressEvent(event);
}

// Registers the guard once. The flag is set only after a router is found, so a call made too early
// does no harm and the next show or attempt to leave tries again.
void DeliveryScreen::guardLeaving() {
    if (m_guarded)
        return;
    Router* router = Router::showing(this);
    if (!router)
        return;
    m_guarded = true;
    QPointer<DeliveryScreen> self(this);
    // The first callback tells whether there are changes to lose, the second asks the user. Both
    // cope with a destroyed screen: the first then answers false and the second true, so that
    // neither holds up the way out.
    router->setLeaveGuard(this, LeaveGuard{[self] { return self && self->m_flow->isDirty(); },
                                           [self]() -> QCoro::Task<bool> {
                                               if (!self)
                                                   co_return true;
                                               co_return co_await confirmDiscard(self.data());
                                           }});
}

QWidget* buildDeliveryScreen(ProviderContainer& container) {
    // Created without a parent, so whoever receives the widget has to give it one or delete it.
    return new DeliveryScreen(container);
}

} // namespace verallo
