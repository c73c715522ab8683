/*
 * Builds the page that records a delivery of goods and keeps it in step with a ReceiveGoodsFlow,
 * which holds the lines, supplier, notes, amount paid and total. Typing goes from a field to the
 * flow, and the flow's changed signal runs refresh, which writes the values back and calls rebuild
 * only when the set of fields has to differ. Picking, scanning, choosing a supplier, saving and
 * leaving are coroutines, and those that use the page after a wait first check that it still
 * exists. The back arrow and the router's leave guard ask the same question, and close removes the
 * guard before it navigates.
 */
#include "features/inventory/ui/receive_goods_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/dialog_card.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/search_field.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_menu.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/feedback/sound_channel.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/text/normalize.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/parties/ui/party_picker.h"
#include "features/products/data/product_labels.h"
#include "features/products/ui/cost_history_screen.h"
#include "features/products/ui/form_field_box.h"
#include "features/scanner/ui/scanner_page.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kBack{0xe5c4};
constexpr VrIcon kScan{0xf206};
constexpr VrIcon kAdd{0xe145};
constexpr VrIcon kSupplier{0xe0af};
constexpr VrIcon kClose{0xe5cd};
constexpr VrIcon kChevron{0xe5cc};
constexpr VrIcon kHistory{0xe889};
const QString kWhat = QStringLiteral("receiving goods");

// The top margin adds to the spacing of the column: 12 of margin and 12 of spacing leave 24 above
// a heading, which sets each numbered step apart from the one before.
QWidget* heading(const QString& title) {
    auto* block = new TextBlock(title, appTextTheme().titleMedium);
    block->setContentsMargins(0, 12, 0, 0);
    return block;
}

// The input hint only suggests a keypad to an on-screen keyboard; it does not check the text. What
// is typed reaches the flow as a plain string, so reading it as a number is left to the flow.
FormFieldBox* numericField(const QString& label, const QString& hint, const QString& text) {
    auto* box = new FormFieldBox(label, hint);
    box->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    box->setText(text);
    return box;
}

// The picker sheet's share of the window's height, and its widest.
constexpr qreal kPickerHeight = 0.7;
constexpr int kPickerWidth = 560;

// The product picker's sheet: a card along the bottom of the window, at most 70 % of its height.
class PickerSheet : public QWidget {
public:
    explicit PickerSheet(SoftDialog& dialog) : m_dialog(&dialog) {}

    QSize sizeHint() const override {
        // Width is capped and height is a share of the dialog: a dialog of 1200 by 805 gives 560
        // by 563, the half pixel being cut off. The fixed size stands in only when the dialog is
        // already gone.
        const QSize host = m_dialog ? m_dialog->size() : QSize(kPickerWidth, 800);
        return {std::min(host.width(), kPickerWidth), int(host.height() * kPickerHeight)};
    }

private:
    // The sheet does not own the dialog. The QPointer turns null if the dialog is destroyed first,
    // and sizeHint relies on that.
    QPointer<SoftDialog> m_dialog;
};

// The product picker's sheet over `products`: a search and one card per product; closes with the index.
QWidget* buildPicker(SoftDialog& dialog, const QList<Product>& products) {
    const AppTextTheme text = appTextTheme();
    auto* sheet = new PickerSheet(dialog);
    sheet->setObjectName(QStringLiteral("receivePicker"));
    auto* card = new DialogCard;
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* empty = new TextBlock(QStringLiteral("No hay productos con ese nombre."),
                                withSecondaryColor(text.bodyMedium));
    // The search callback is made before the rows exist, so it shares this list with the loop
    // below and sees the rows added later. Each name is stored already normalized, so a keystroke
    // only normalizes the query.
    auto names = std::make_shared<QList<QPair<QString, QWidget*>>>();
    auto* search = new SearchField(QStringLiteral("Buscar producto"), QStringLiteral("Buscar producto"), 20,
                                   [names, empty](const QString& typed) {
                                       // The query gets the same normalization as the stored
                                       // names, otherwise the two could differ in form and never
                                       // match. Blank text leaves an empty query, which shows
                                       // every row again.
                                       const QString query = normalizeText(typed.trimmed());
                                       bool any = false;
                                       for (const auto& [name, row] : *names) {
                                           const bool shown = query.isEmpty() || name.contains(query);
                                           row->setVisible(shown);
                                           any = any || shown;
                                       }
                                       empty->setVisible(!any);
                                   });
    search->setObjectName(QStringLiteral("pickerSearch"));
    column->addWidget(search);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    for (int i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(new TextBlock(product.name(), text.bodyLarge));
        lines->addWidget(new TextBlock(QStringLiteral("Hay ") + Money::qty(product.availableStock()) +
                                           QLatin1Char(' ') +
                                           unitLabel(product.row().unit, product.availableStock()),
                                       withSecondaryColor(text.bodySmall)));
        // The row closes the dialog with its position in `products`. Filtering only hides rows, so
        // the position still names the right product after a search; pickProduct looks it up in
        // its own copy of the same list.
        auto* row = new KeyCard(
            body, [&dialog, i] { dialog.pop(i); }, QMargins(14, 10, 14, 10), QMargins(), product.name());
        row->setObjectName(QStringLiteral("pickerRow"));
        listColumn->addWidget(row);
        names->append({normalizeText(product.name()), row});
    }
    listColumn->addWidget(empty);
    // The search callback has not run yet, so the first state of the message is set by hand.
    empty->setVisible(products.isEmpty());
    listColumn->addStretch(1);
    column->addWidget(verticalScroll(list), 1);
    // Focus is asked for on the next turn of the event loop, once the sheet has been handed to the
    // dialog. With the field as the timer's context, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, search, [search] { search->setFocus(); });
    return sheet;
}

} // namespace

void showSaved(QWidget* context, const QString& text) {
    showMessage(context, QStringLiteral("✓  ") + text, std::chrono::seconds(3), std::nullopt);
}

// The parts that stay are made here once, among them the notes field and the footer. m_top and
// m_linesBox start empty and are filled by rebuild.
ReceiveGoodsScreen::ReceiveGoodsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_flow(new ReceiveGoodsFlow(container, this)),
      m_haptics(HapticEngine::create()) {
    setObjectName(QStringLiteral("receiveGoodsScreen"));
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 6);
    auto* back = new IconButton(kBack, 24, QStringLiteral("Atrás"));
    m_back = back;
    back->setObjectName(QStringLiteral("back"));
    back->setFixedSize(48, 48);
    connect(back, &QToolButton::clicked, this, [this] { fireAndForget(backRequested(), lcApp(), kWhat); });
    barRow->addWidget(back);
    barRow->addWidget(
        new TextBlock(QStringLiteral("Recibir mercancía"), soraStyle(text.titleLarge, 20, -0.3, 650)), 1,
        Qt::AlignVCenter);
    outer->addWidget(bar);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 4, 16, 24);
    column->setSpacing(12);

    column->addWidget(new TextBlock(QStringLiteral("Escribe lo que llegó. El costo y el precio nuevos quedan "
                                                   "guardados para las próximas ventas y el catálogo."),
                                    withSecondaryColor(text.bodyMedium)));
    column->addWidget(heading(QStringLiteral("1 · ¿De quién la recibes?")));
    m_top = new QVBoxLayout;
    m_top->setSpacing(12);
    column->addLayout(m_top);
    m_notes = new FormFieldBox(QStringLiteral("Observaciones (opcional)"), QStringLiteral("Ej. Factura 123"));
    m_notes->setObjectName(QStringLiteral("notes"));
    // textEdited is emitted for the user's typing but not for text set by code, so when refresh
    // writes the flow's value back into a field, it does not come round to the flow again. The
    // other fields use the same signal.
    connect(m_notes->edit(), &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_flow->setNotes(typed); });
    column->addWidget(m_notes);
    column->addWidget(heading(QStringLiteral("2 · ¿Qué te llegó?")));
    m_linesBox = new QVBoxLayout;
    m_linesBox->setSpacing(12);
    column->addLayout(m_linesBox);
    m_add = new KeyButton(KeyButtonSpec{QStringLiteral("Añadir producto"),
                                        [this] { fireAndForget(pickProduct(), lcApp(), kWhat); }, kAdd});
    m_add->setObjectName(QStringLiteral("addProduct"));
    column->addWidget(m_add);
    // The button's variable hides the method of the same name, so the callback has to say
    // this->scan().
    auto* scan = new KeyButton(KeyButtonSpec{QStringLiteral("Escanear código"),
                                             [this] { fireAndForget(this->scan(), lcApp(), kWhat); }, kScan,
                                             KeyVariant::Quiet});
    scan->setObjectName(QStringLiteral("scan"));
    column->addWidget(scan);
    auto* create = new KeyButton(KeyButtonSpec{QStringLiteral("¿Es un producto nuevo? Créalo primero"),
                                               [this] {
                                                   if (Router* router = Router::showing(this))
                                                       fireAndForget(
                                                           [](QPointer<Router> shown) -> QCoro::Task<> {
                                                               // The router comes in as a parameter because a
                                                               // coroutine copies its parameters into its own
                                                               // frame. A captured pointer would live in the
                                                               // temporary lambda, which is gone at the end of the
                                                               // statement while push may still be waiting.
                                                               if (shown)
                                                                   co_await shown->push(
                                                                       QStringLiteral("/productos/nuevo"));
                                                           }(router),
                                                           lcApp(), kWhat);
                                               },
                                               {},
                                               KeyVariant::Quiet});
    create->setObjectName(QStringLiteral("newProduct"));
    column->addWidget(create);
    column->addStretch(1);

    auto* footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 8, 16, 16);
    footerColumn->setSpacing(8);
    m_totalRow = new QWidget;
    auto* totalRow = new QHBoxLayout(m_totalRow);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->addWidget(
        new TextBlock(QStringLiteral("Costo total de la compra"), withSecondaryColor(text.bodyMedium)), 1);
    m_total = new TextBlock(QString(), withWeight(text.titleMedium, 700), 1, Qt::AlignRight);
    m_total->setObjectName(QStringLiteral("total"));
    totalRow->addWidget(m_total);
    footerColumn->addWidget(m_totalRow);
    // Only the width is settled here. The label, the loading state and the callback are given by
    // refresh, which starts from the button's current spec and so keeps expand.
    KeyButtonSpec saveSpec;
    saveSpec.expand = true;
    m_save = new KeyButton(saveSpec);
    m_save->setObjectName(QStringLiteral("register"));
    footerColumn->addWidget(m_save);
    // Kept for rebuild, which ends the Tab order with these three. Like m_back, m_notes and m_add
    // it must be set before the first refresh, since that can already call rebuild.
    m_afterAdd = {scan, create, m_save};

    // The total and the register button stay in the lines' column, under the part that scrolls.
    outer->addWidget(new VrColumn(scrollAboveFooter(page, footer), kColumnWidth), 1);

    // The order matters: the signal is connected and the page drawn before the draft is restored,
    // so what the restore brings arrives through changed like any other update.
    connect(m_flow, &ReceiveGoodsFlow::changed, this, [this] { refresh(); });
    refresh();
    fireAndForget(m_flow->restore(), lcApp(), QStringLiteral("restoring the receipt draft"));
}

ReceiveGoodsScreen::~ReceiveGoodsScreen() = default;

// Sums up what decides which widgets exist, and leaves out the typed values. Products a and b, a
// supplier with id s1 and name Ana, and a visible paid field give "a|b|s1Ana|paid". With none of
// these the key is "|", which still differs from an empty m_structure. A new condition that adds
// or removes a field in rebuild belongs here too.
QString ReceiveGoodsScreen::structureKey() const {
    QStringList parts;
    for (const ReceiveLine& line : m_flow->lines())
        parts << line.product.id();
    parts << (m_flow->supplier() ? m_flow->supplier()->id + m_flow->supplier()->name : QString());
    parts << (m_flow->showsPaid() ? QStringLiteral("paid") : QString());
    return parts.join(QLatin1Char('|'));
}

void ReceiveGoodsScreen::refresh() {
    // Rebuilding on each change would destroy the field being typed in, and its focus and cursor
    // with it. It comes first because the code below writes to the fields it makes.
    if (structureKey() != m_structure)
        rebuild();
    m_notes->setText(m_flow->notes());
    // Null while the flow does not show the amount paid. The note appears only for a debt above
    // zero: 600 owed shows it, while 0 or less takes it away.
    if (m_paid) {
        m_paid->setText(m_flow->paid());
        const Decimal owed = m_flow->owedNow();
        m_paid->setNote(owed.sign() > 0
                            ? std::optional<QString>(QStringLiteral("Quedará por pagar: ") + Money::cup(owed))
                            : std::nullopt);
    }
    for (int i = 0; i < m_lines.size(); ++i)
        refreshLine(i);
    const Decimal total = m_flow->total();
    m_totalRow->setVisible(total.sign() > 0);
    m_total->setText(Money::cup(total));
    const bool hasLines = !m_flow->lines().isEmpty();
    // The main emphasis moves with the next step: adding a product leads while the list is empty
    // and steps back once there is a line.
    m_add->setVariant(hasLines ? KeyVariant::Secondary : KeyVariant::Primary);
    KeyButtonSpec spec = m_save->spec();
    spec.label =
        hasLines ? QStringLiteral("Registrar recepción") : QStringLiteral("Añade un producto para registrar");
    spec.loading = m_flow->isSaving();
    // The callback is left empty without lines or during a save, so a second press has nothing to
    // start. It is set again on each refresh, and so follows the flow.
    spec.onPressed = hasLines && !m_flow->isSaving()
                         ? std::function<void()>([this] { fireAndForget(save(), lcApp(), kWhat); })
                         : std::function<void()>();
    m_save->setSpec(spec);
}

// Empties both boxes and makes their widgets again from the flow, then renews the Tab order over
// the whole page. It leaves the changing texts to refresh, its caller.
void ReceiveGoodsScreen::rebuild() {
    m_structure = structureKey();
    // takeAt hands the layout item over to the caller, so the item is deleted here. The widget is
    // hidden now but deleted later, because the rebuild may have been started by that very
    // widget's signal, such as a click on a line's remove button, and it must live until its
    // handler returns.
    const auto clear = [](QLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    };
    clear(m_top);
    clear(m_linesBox);
    // The parts point into the widgets just released, so they are dropped before buildLine adds
    // new ones. The same goes for m_paid, which stays null unless the field is made again.
    m_lines.clear();
    m_paid = nullptr;
    m_top->addWidget(buildSupplier());
    if (m_flow->showsPaid()) {
        m_paid = numericField(QStringLiteral("Pagué ahora (vacío = todo)"), QStringLiteral("Ej. 1000"),
                              m_flow->paid());
        m_paid->setObjectName(QStringLiteral("paid"));
        connect(m_paid->edit(), &QLineEdit::textEdited, this,
                [this](const QString& typed) { m_flow->setPaid(typed); });
        m_top->addWidget(m_paid);
    }
    for (int i = 0; i < m_flow->lines().size(); ++i)
        m_linesBox->addWidget(buildLine(i));

    // Made after the rest of the page, the supplier, the amount paid and the lines would come last to Tab:
    // it goes down the page as it is drawn.
    QList<QWidget*> order{m_back};
    // Reads the layouts in the order they are drawn and takes widgets only, so a nested layout put
    // straight into either box would be left out of the Tab order.
    const auto addAll = [&order](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget())
                order << widget;
    };
    addAll(m_top);
    order << m_notes;
    addAll(m_linesBox);
    order << m_add << m_afterAdd;
    chainTabs(order);
}

// Makes the supplier card from the flow as it is now. It is not updated in place: the supplier's
// id and name are part of structureKey, so another choice makes a new card.
QWidget* ReceiveGoodsScreen::buildSupplier() {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // One QChar is enough because the code point fits in 16 bits; a value above 0xffff would need
    // two.
    auto* icon = new QLabel(QString(QChar(kSupplier.codePoint)));
    setTextStyle(icon, VrIcons::font(22), AppColors::accent());
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const auto& supplier = m_flow->supplier();
    texts->addWidget(
        new TextBlock(supplier ? supplier->name : QStringLiteral("Proveedor (opcional)"), text.bodyLarge));
    if (supplier)
        texts->addWidget(
            new TextBlock(QStringLiteral("Toca para cambiarlo"), withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    // The same place holds a remove button when there is a supplier and a plain chevron when there
    // is none. Pressing the card opens the supplier picker in both cases.
    if (supplier) {
        auto* remove = new IconButton(kClose, 20, QStringLiteral("Quitar"));
        remove->setObjectName(QStringLiteral("removeSupplier"));
        connect(remove, &QToolButton::clicked, this, [this] { m_flow->clearSupplier(); });
        row->addWidget(remove);
    } else {
        auto* chevron = new QLabel(QString(QChar(kChevron.codePoint)));
        setTextStyle(chevron, VrIcons::font(20), AppColors::secondaryLabel());
        row->addWidget(chevron);
    }
    auto* card = new KeyCard(
        body, [this] { fireAndForget(chooseSupplier(), lcApp(), kWhat); }, QMargins(14, 12, 14, 12),
        QMargins(), supplier ? supplier->name : QStringLiteral("Proveedor (opcional)"));
    card->setObjectName(QStringLiteral("supplierTile"));
    return card;
}

// Makes the button without a text; refreshLine writes the line's currency and the small arrow into
// it, which is why the style sheet hides Qt's own menu indicator.
QToolButton* ReceiveGoodsScreen::makeCurrencyButton(int index) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("currency"));
    button->setToolTip(QStringLiteral("Moneda"));
    button->setAccessibleName(QStringLiteral("Moneda"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setTextStyle(button, withWeight(appTextTheme().bodyLarge, 600).font, AppColors::label());
    auto* menu = new VrMenu(button);
    // The menu is filled each time it opens, so the tick and the available rates are those of that
    // moment. An index past the end of the lines leaves it empty.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, index] {
        menu->clear();
        if (index >= m_flow->lines().size())
            return;
        const QString current = m_flow->lines()[index].currency;
        for (const QString& code : {QStringLiteral("CUP"), QStringLiteral("USD"), QStringLiteral("EUR")}) {
            // A currency without a rate stays listed but cannot be chosen: a missing USD rate
            // shows "USD (sin tasa)", disabled.
            const bool usable = m_flow->rateOf(code).has_value();
            QAction* action =
                menu->addCheckEntry(usable ? code : code + QStringLiteral(" (sin tasa)"), code == current,
                                    [this, index, code] { m_flow->setCurrency(index, code); });
            action->setEnabled(usable);
        }
    });
    button->setMenu(menu);
    return button;
}

// Makes the card of one line and records its fields in m_lines. The field callbacks keep the
// line's index, which holds because adding or removing a product changes structureKey and so
// brings new widgets with new indexes.
QWidget* ReceiveGoodsScreen::buildLine(int index) {
    const AppTextTheme text = appTextTheme();
    const ReceiveLine& line = m_flow->lines()[index];
    LineParts parts;
    parts.productId = line.product.id();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new TextBlock(line.product.name(), text.titleMedium), 1);
    auto* remove = new IconButton(kClose, 20, QStringLiteral("Quitar"));
    remove->setObjectName(QStringLiteral("removeLine"));
    const QString id = line.product.id();
    // The line is looked up by product id at the click instead of by a kept index, and if no line
    // has that id nothing is removed.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        for (int i = 0; i < m_flow->lines().size(); ++i)
            if (m_flow->lines()[i].product.id() == id)
                m_flow->removeLine(i);
    });
    titleRow->addWidget(remove);
    column->addLayout(titleRow);
    column->addWidget(new TextBlock(QStringLiteral("Ahora hay ") + Money::qty(line.product.availableStock()) +
                                        QLatin1Char(' ') +
                                        unitLabel(line.product.row().unit, line.product.availableStock()),
                                    withSecondaryColor(text.bodySmall)));
    // Only a product with a pack size gets the packs field, so the rest of the code tests
    // parts.packs before using it.
    if (const std::optional<Decimal> size = line.product.packSize()) {
        parts.packs =
            numericField(QStringLiteral("Paquetes (opcional)"), QStringLiteral("Ej. 4"), line.packs);
        parts.packs->setNote(packLabel(line.product.row().unit, *size) +
                             QStringLiteral(": rellena la cantidad"));
        connect(parts.packs->edit(), &QLineEdit::textEdited, this,
                [this, index](const QString& typed) { m_flow->setPacks(index, typed); });
        column->addWidget(parts.packs);
    }
    parts.quantity =
        numericField(QStringLiteral("Cantidad que llegó"), QStringLiteral("Ej. 12"), line.quantity);
    parts.quantity->setSuffix(line.product.row().unit);
    connect(parts.quantity->edit(), &QLineEdit::textEdited, this,
            [this, index](const QString& typed) { m_flow->setQuantity(index, typed); });
    column->addWidget(parts.quantity);
    auto* prices = new QHBoxLayout;
    prices->setSpacing(8);
    parts.cost = numericField(QStringLiteral("Costo c/u"), QStringLiteral("Ej. 150"), line.cost);
    parts.currency = makeCurrencyButton(index);
    parts.cost->addTrailing(parts.currency);
    connect(parts.cost->edit(), &QLineEdit::textEdited, this,
            [this, index](const QString& typed) { m_flow->setCost(index, typed); });
    parts.price = numericField(QStringLiteral("Precio venta"), QStringLiteral("Ej. 200"), line.price);
    connect(parts.price->edit(), &QLineEdit::textEdited, this,
            [this, index](const QString& typed) { m_flow->setPrice(index, typed); });
    prices->addWidget(parts.cost, 1);
    prices->addWidget(parts.price, 1);
    column->addLayout(prices);
    parts.converted = new TextBlock(QString(), withSecondaryColor(text.bodySmall));
    column->addWidget(parts.converted);
    // This button is not kept in LineParts, so refreshLine does not touch it: its presence and the
    // previous cost in its label are those of the moment the card was built.
    if (m_flow->isAdmin()) {
        QString label = QStringLiteral("Ver historial de compras");
        if (line.previousCost)
            label = QStringLiteral("Costo actual: ") + Money::amount(*line.previousCost) + QLatin1Char(' ') +
                    Money::baseCurrencyLabel() + QStringLiteral(" · ") + label;
        // The name and the id are copied into the callback, since `line` refers into the flow's
        // list and may no longer be valid when the button is pressed.
        const QString name = line.product.name();
        auto* history = new KeyButton(KeyButtonSpec{
            label,
            [this, id, name] { fireAndForget(showCostHistory(this, m_container, id, name), lcApp(), kWhat); },
            kHistory, KeyVariant::Quiet, false, false, true});
        history->setObjectName(QStringLiteral("costHistory"));
        column->addWidget(history, 0, Qt::AlignLeft);
    }
    // This text and the ones below it are made for every line, even when they have nothing to say.
    // refreshLine then shows or hides them, so a notice that comes and goes while typing needs no
    // rebuild.
    parts.change = new TextBlock(QString(), text.bodySmall);
    parts.change->setObjectName(QStringLiteral("costChange"));
    column->addWidget(parts.change);
    parts.suggestion = new KeyButton(KeyButtonSpec{QStringLiteral("Usar precio sugerido"),
                                                   [this, index] {
                                                       m_haptics->request(HapticRequest::LightImpact);
                                                       m_flow->useSuggestion(index);
                                                   },
                                                   {},
                                                   KeyVariant::Quiet,
                                                   false,
                                                   false,
                                                   true});
    parts.suggestion->setObjectName(QStringLiteral("useSuggestion"));
    column->addWidget(parts.suggestion, 0, Qt::AlignLeft);
    parts.average = new TextBlock(QString(), withSecondaryColor(text.bodySmall));
    parts.average->setObjectName(QStringLiteral("averageCost"));
    column->addWidget(parts.average);
    parts.below = new TextBlock(QStringLiteral("El precio de venta es menor que el costo."),
                                withColor(text.bodySmall, AppColors::warning()));
    column->addWidget(parts.below);
    // The position in m_lines must equal the line's index in the flow. That holds because rebuild
    // clears the list and then calls buildLine from 0 upwards.
    m_lines.append(parts);
    auto* card = new KeyCard(body, {}, QMargins(16, 14, 16, 14), QMargins(), line.product.name());
    card->setObjectName(QStringLiteral("line"));
    return card;
}

// Writes one line's values and notices into the widgets that buildLine made. The bounds check
// covers m_flow only; the caller keeps the index within m_lines.
void ReceiveGoodsScreen::refreshLine(int index) {
    if (index >= m_flow->lines().size())
        return;
    const ReceiveLine& line = m_flow->lines()[index];
    LineParts& parts = m_lines[index];
    if (parts.packs)
        parts.packs->setText(line.packs);
    parts.quantity->setText(line.quantity);
    parts.cost->setText(line.cost);
    parts.price->setText(line.price);
    parts.currency->setText(line.currency + QStringLiteral(" ▾"));
    const std::optional<Decimal> cup = m_flow->costCup(line);
    // The conversion is shown only for a cost in another currency that could be converted. In CUP
    // it would repeat the cost, and without a result there is nothing to print.
    parts.converted->setVisible(line.currency != QLatin1String("CUP") && cup);
    if (cup)
        parts.converted->setText(QStringLiteral("≈ ") + Money::amount(*cup) + QLatin1Char(' ') +
                                 Money::baseCurrencyLabel() + QStringLiteral(" c/u"));
    const LineNotice notice = m_flow->notice(index);
    // This runs for each line on every refresh, so how often the device buzzes depends on when the
    // flow sets the cue, not on anything remembered here.
    if (notice.cue)
        m_haptics->request(HapticRequest::MediumImpact);
    const AppTextTheme text = appTextTheme();
    parts.change->setVisible(notice.notice.change != CostNotice::Change::None);
    parts.change->setText(notice.notice.changeText);
    // Only a cheaper cost is drawn in the success colour and a heavier weight. Every other change
    // gets the warning colour, and so does None, whose text is hidden anyway.
    parts.change->setStyle(notice.notice.change == CostNotice::Change::Cheaper
                               ? withColor(withWeight(text.bodySmall, 600), AppColors::success())
                               : withColor(text.bodySmall, AppColors::warning()));
    parts.suggestion->setVisible(notice.notice.suggestedPrice.has_value());
    parts.average->setVisible(notice.notice.averageText.has_value());
    parts.average->setText(notice.notice.averageText.value_or(QString()));
    parts.below->setVisible(m_flow->belowCost(line));
}

// Finds a field by its line and its name. The result is null for a line out of range, for an
// unknown name, and for "packs" on a product without a pack size, so callers must check it.
FormFieldBox* ReceiveGoodsScreen::field(int line, const char* which) const {
    if (line < 0 || line >= m_lines.size())
        return nullptr;
    const LineParts& parts = m_lines[line];
    const QLatin1String name(which);
    if (name == QLatin1String("packs"))
        return parts.packs;
    if (name == QLatin1String("quantity"))
        return parts.quantity;
    if (name == QLatin1String("cost"))
        return parts.cost;
    return name == QLatin1String("price") ? parts.price : nullptr;
}

QToolButton* ReceiveGoodsScreen::currencyButton(int line) const {
    return line >= 0 && line < m_lines.size() ? m_lines[line].currency : nullptr;
}

// Collects the notices on show in the order they stand on the card. The converted cost and the
// warning about a price below cost are not included.
QStringList ReceiveGoodsScreen::noticeTexts(int line) const {
    QStringList texts;
    if (line < 0 || line >= m_lines.size())
        return texts;
    const LineParts& parts = m_lines[line];
    // isHidden looks at the widget's own state, whereas isVisible also needs its parents to be on
    // screen. The texts can thus be read before the page is shown.
    if (!parts.change->isHidden())
        texts << parts.change->text();
    if (!parts.suggestion->isHidden())
        texts << parts.suggestion->spec().label;
    if (!parts.average->isHidden())
        texts << parts.average->text();
    return texts;
}

KeyButton* ReceiveGoodsScreen::suggestionButton(int line) const {
    return line >= 0 && line < m_lines.size() ? m_lines[line].suggestion : nullptr;
}

// Opens the picker and adds the chosen product. The list is copied once and serves both the sheet
// and the lookup afterwards, so the returned index means the same product even if the flow's own
// list changes during the wait.
QCoro::Task<> ReceiveGoodsScreen::pickProduct() {
    QPointer<ReceiveGoodsScreen> self(this);
    const QList<Product> products = m_flow->pickable();
    SoftDialog* dialog =
        openSoftDialog(this, [products](SoftDialog& sheet) { return buildPicker(sheet, products); });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    const QVariant chosen = co_await dialog->result();
    // An invalid result means that no row was chosen. The page is tested first because it may have
    // been destroyed while the dialog was open.
    if (!self || !chosen.isValid())
        co_return;
    const int index = chosen.toInt();
    if (index < 0 || index >= products.size())
        co_return;
    const QString id = products[index].id();
    // addLine is awaited before self is tested, so the test tells of the page after the wait. The
    // line is then found by id, since a place in the picker is not a place among the lines.
    if (co_await m_flow->addLine(products[index]) && self)
        focusLineOf(id);
}

void ReceiveGoodsScreen::focusLineOf(const QString& productId) {
    for (const LineParts& parts : m_lines)
        if (parts.productId == productId) {
            // The first field the line asks for: its packs where it has them, else the quantity.
            FormFieldBox* first = parts.packs ? parts.packs : parts.quantity;
            if (!first)
                return;
            // A line just built is shown on the next turn; the keys can go to it only then.
            QLineEdit* edit = first->edit();
            // The edit is the timer's context as well as its target, so if another rebuild deletes
            // it first the call is dropped.
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
            return;
        }
}

// Waits twice, for the code and then for the flow, and checks the page after each. A scan that
// gives no code ends quietly.
QCoro::Task<> ReceiveGoodsScreen::scan() {
    QPointer<ReceiveGoodsScreen> self(this);
    const std::optional<QString> code = co_await scanBarcode(this, m_container);
    if (!self || !code)
        co_return;
    const ScanOutcome outcome = co_await m_flow->addScanned(*code);
    if (!self)
        co_return;
    // The two tests are independent: an outcome with a product id moves the focus to that line,
    // and one that added nothing but carries a text shows it, so both can happen for one scan.
    if (outcome.productId)
        focusLineOf(*outcome.productId);
    if (!outcome.added && !outcome.message.isEmpty())
        showMessage(this, outcome.message);
}

QCoro::Task<> ReceiveGoodsScreen::chooseSupplier() {
    QPointer<ReceiveGoodsScreen> self(this);
    // The reference is used only to build the picker's argument, which copies the id. After the
    // wait the flow may hold another supplier, so it is not read again.
    const auto& current = m_flow->supplier();
    const std::optional<SupplierChoice> choice = co_await pickParty(
        PartyKind::Supplier, this, m_container, current ? std::optional<QString>(current->id) : std::nullopt);
    if (!self || !choice)
        co_return;
    m_flow->setSupplier(choice);
}

// Turns the flow's outcome into what the user sees. Only Saved leaves the page; Invalid and Failed
// say why and leave it open for another try, and Skipped does nothing.
QCoro::Task<> ReceiveGoodsScreen::save() {
    QPointer<ReceiveGoodsScreen> self(this);
    const ReceiveOutcome outcome = co_await m_flow->save();
    if (!self)
        co_return;
    switch (outcome.kind) {
    case ReceiveOutcome::Kind::Invalid:
        showMessage(this, outcome.message);
        break;
    case ReceiveOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    case ReceiveOutcome::Kind::Saved:
        // The message is given to the window and not to this page, because the next call takes the
        // page away.
        showSaved(window(), outcome.message);
        close();
        break;
    case ReceiveOutcome::Kind::Skipped:
        break;
    }
}

// Answers whether the page may be left, for both the back arrow and the router's guard. A save in
// progress refuses outright and comes first, so not even a page that could leave at once can go
// during it.
QCoro::Task<bool> ReceiveGoodsScreen::confirmLeave() {
    if (m_flow->isSaving()) {
        showMessage(this, QStringLiteral("Espera: se está registrando la recepción."));
        co_return false;
    }
    if (m_flow->leavesAtOnce())
        co_return true;
    co_return co_await confirm(this,
                               ConfirmSpec{QStringLiteral("¿Salir de la recepción?"),
                                           QStringLiteral("Lo que llevas queda guardado como borrador en "
                                                          "este teléfono. Lo retomas al volver."),
                                           QStringLiteral("Seguir aquí"), QStringLiteral("Salir")});
}

QCoro::Task<> ReceiveGoodsScreen::backRequested() {
    QPointer<ReceiveGoodsScreen> self(this);
    const bool leave = co_await confirmLeave();
    // The wait can outlast the page, for instance if it was removed while the question was open,
    // so self is tested before close is called.
    if (self && leave)
        close();
}

// Hides QWidget::close and goes through the router instead. It pops only when this page is the
// current screen and there is one beneath it; otherwise it goes to the inventory route, so it also
// works when the page was opened directly.
void ReceiveGoodsScreen::close() {
    Router* router = Router::showing(this);
    if (!router)
        return;
    // Asked already (or nothing to ask): the guard must not ask again.
    router->setLeaveGuard(this, LeaveGuard{});
    if (router->currentScreen() == this && router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/inventario"));
}

// The guard is set on the first showing for which a router is found. Until then m_guarded stays
// false and the next showing tries again; afterwards later showings change nothing.
void ReceiveGoodsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_guarded)
        return;
    Router* router = Router::showing(this);
    if (!router)
        return;
    m_guarded = true;
    QPointer<ReceiveGoodsScreen> self(this);
    // The first function says whether there is a reason to ask, the second does the asking. A save
    // in progress counts as a reason even if the page could otherwise leave at once, so that
    // confirmLeave can refuse. If the page is gone, neither holds the router back.
    router->setLeaveGuard(
        this,
        LeaveGuard{[self] { return self && (!self->m_flow->leavesAtOnce() || self->m_flow->isSaving()); },
                   [self]() -> QCoro::Task<bool> {
                       if (!self)
                           co_return true;
                       co_return co_await self->confirmLeave();
                   }});
}

// Escape and the device's back key take the same path as the arrow, question included. The event
// is not passed on, so a parent does not also act on it; other keys get the usual handling.
void ReceiveGoodsScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        fireAndForget(backRequested(), lcApp(), kWhat);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The page is made without a parent, so whoever calls this has to place it in a parent or delete
// it.
QWidget* makeReceiveGoodsScreen(ProviderContainer& container) {
    return new ReceiveGoodsScreen(container);
}

} // namespace verallo
