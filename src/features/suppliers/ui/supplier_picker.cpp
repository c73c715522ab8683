/*
 * Shows a sheet where the user searches for a supplier, picks one, creates one or picks none, and
 * gives the choice back to the caller. SupplierPickerFlow holds the list and the search; each of
 * its change signals runs refresh(), which redraws the sheet from the flow's current state. Each
 * kind of choice ends in choose(), which packs it into the dialog's result for
 * supplierChoiceFrom() to unpack. Creating a supplier opens the editor and waits for it, then
 * chooses what was saved.
 */
#include "features/suppliers/ui/supplier_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/customers/ui/customer_picker.h"
#include "features/more/ui/hub_search_field.h"
#include "features/suppliers/ui/supplier_editor.h"
#include "features/suppliers/ui/supplier_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kWidth = 440;
constexpr int kMinHeight = 320;

// A choice of no supplier carries neither id nor name, so this separate flag is what tells it
// apart from a sheet closed without choosing.
const QString kChosen = QStringLiteral("chosen");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

// The handle at the top of a sheet.
class Handle : public QWidget {
public:
    Handle() { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::separator());
        // Centres a 40 wide bar: in a handle 408 wide it starts at (408 - 40) / 2 = 184. It covers
        // heights 4 to 9 of the 14 the widget keeps.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 4, 40, 5), 2.5, 2.5);
    }
};

} // namespace

// The flow is made as a child of the sheet, so Qt deletes it together with the sheet. The opener
// is held weakly because it may be destroyed while the sheet is open.
SupplierPickerSheet::SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                                         std::optional<QString> currentId, int height)
    : m_dialog(dialog), m_opener(opener),
      m_flow(new SupplierPickerFlow(container, std::move(currentId), this)) {
    setObjectName(QStringLiteral("supplierPicker"));
    auto* card = new DialogCard;
    card->setFixedSize(kWidth, std::max(kMinHeight, height));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 6, 16, 16);
    column->setSpacing(8);
    column->addWidget(new Handle);

    m_search = new HubSearchField;
    m_search->setHint(QStringLiteral("Buscar proveedor"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Buscar proveedor"));
    connect(m_search, &HubSearchField::textChanged, this,
            [this](const QString& typed) { m_flow->setSearch(typed); });
    column->addWidget(m_search);

    // Both this and the row for no supplier are decided once, here; refresh() does not look at
    // them again. Where a row is not offered its pointer stays null.
    if (m_flow->canCreate()) {
        m_new = new PickerRow([this] { createSupplier(); });
        m_new->setObjectName(QStringLiteral("newSupplierRow"));
        m_new->set(supplier_icons::add, QStringLiteral("Nuevo proveedor"), {}, false);
        column->addWidget(m_new);
    }
    if (m_flow->offersNone()) {
        m_none = new PickerRow([this] { choose(SupplierChoice{}); });
        m_none->setObjectName(QStringLiteral("noSupplierRow"));
        m_none->set(supplier_icons::none, QStringLiteral("Sin proveedor"), {}, false);
        column->addWidget(m_none);
    }

    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 1, Qt::AlignCenter);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("pickerMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    setTextStyle(m_message, appTextTheme().bodyMedium.font, AppColors::secondaryLabel());
    column->addWidget(m_message, 1);

    m_rowsBox = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays last because refresh() inserts each row in front of it, which keeps a
    // short list at the top.
    rows->addStretch(1);
    QScrollArea* scroll = verticalScroll(m_rowsBox);
    // The rows lie on the sheet's card (setting the widget turned its background on).
    m_rowsBox->setAutoFillBackground(false);
    m_rowsScroll = scroll;
    column->addWidget(m_rowsScroll, 1);

    // The signal only tells of later changes, so the first state has to be drawn by hand. This
    // comes after all the widgets are built, since refresh() uses them without null checks.
    connect(m_flow, &SupplierPickerFlow::changed, this, [this] { refresh(); });
    refresh();
    m_search->setFocus();
}

// Asks isHidden() and not isVisible(), so the answer depends on what refresh() set and holds even
// while the sheet itself is not on screen.
QList<PickerRow*> SupplierPickerSheet::supplierRows() const {
    QList<PickerRow*> shown;
    for (PickerRow* row : m_rows)
        if (!row->isHidden())
            shown << row;
    return shown;
}

// Does nothing once the dialog is closing, so a second tap cannot give a second result. Id and
// name go into the map only when they are set: an empty choice leaves just the chosen flag.
void SupplierPickerSheet::choose(const SupplierChoice& choice) {
    if (m_dialog.isClosing())
        return;
    QVariantMap result{{kChosen, true}};
    if (choice.id)
        result.insert(kId, *choice.id);
    if (choice.name)
        result.insert(kName, *choice.name);
    m_dialog.pop(result);
}

// The flag set in createFlow() keeps a second tap from opening another editor while one is open.
void SupplierPickerSheet::createSupplier() {
    if (m_creating || m_dialog.isClosing())
        return;
    fireAndForget(createFlow(), lcApp(), QStringLiteral("creating a supplier from the picker"));
}

QCoro::Task<> SupplierPickerSheet::createFlow() {
    // The sheet may be destroyed while the editor is open. After the wait this pointer must be
    // checked before any member is touched.
    QPointer<SupplierPickerSheet> self(this);
    // The editor opens over the page that opened the picker; if that page is gone, the sheet
    // itself serves as context.
    QWidget* context = m_opener ? m_opener.data() : static_cast<QWidget*>(this);
    m_creating = true;
    // The editor says the name it saved: the reloading list may not hold the new supplier yet.
    const std::optional<SupplierChoice> saved = co_await showSupplierEditor(context, m_flow->container());
    if (!self)
        co_return;
    m_creating = false;
    if (saved)
        choose(*saved);
}

// Runs for the first drawing and for each change of the flow. The message and the rows depend on
// the same flag, so they never show together.
void SupplierPickerSheet::refresh() {
    using Content = SupplierPickerFlow::Content;
    const Content content = m_flow->content();
    const bool rows = m_flow->showsRows();
    m_loader->setVisible(content == Content::Loading);
    m_message->setVisible(content != Content::Loading && !rows);
    m_message->setText(rows ? QString() : m_flow->emptyText());
    m_rowsScroll->setVisible(rows);

    // The conditional yields a temporary list, which this reference keeps alive until the end of
    // the method.
    const QList<Supplier>& visible = rows ? m_flow->visible() : QList<Supplier>{};
    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // Rows are added when needed and never removed. After 5 suppliers a search that leaves 3
    // refills rows 0 to 2 and hides rows 3 and 4.
    while (m_rows.size() < visible.size()) {
        const qsizetype index = m_rows.size();
        // The row remembers its position, not a supplier, because rows are refilled as the list
        // changes. The supplier is looked up at the tap, and the bounds check covers a list that
        // has become shorter.
        auto* row = new PickerRow([this, index] {
            if (index < m_flow->visible().size()) {
                const Supplier& supplier = m_flow->visible()[index];
                choose(SupplierChoice{supplier.id(), supplier.name()});
            }
        });
        layout->insertWidget(int(m_rows.size()), row);
        m_rows << row;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        PickerRow* row = m_rows[i];
        row->setVisible(i < visible.size());
        if (i >= visible.size())
            continue;
        const Supplier& supplier = visible[i];
        row->set({}, supplier.name(), SupplierPickerFlow::owedText(supplier).value_or(QString()),
                 m_flow->isCurrent(supplier));
    }
}

SoftDialog* openSupplierPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId) {
    ProviderContainer* scope = &container;
    QPointer<QWidget> opener(context);
    QWidget* host = dialogHostFor(context);
    // The sheet takes its share of the host's height, and the constructor raises it to the
    // minimum: a host 800 high gives 520, one 400 high gives 260 and so 320.
    const int height = host ? int(host->height() * SupplierPickerSheet::kHeightShare) : kMinHeight;
    return openSoftDialog(context, [scope, opener, currentId, height](SoftDialog& dialog) -> QWidget* {
        return new SupplierPickerSheet(dialog, opener, *scope, currentId, height);
    });
}

// An empty map gives nothing; a map with just the chosen flag gives a choice without id or name,
// which means no supplier. Callers must keep these two cases apart.
std::optional<SupplierChoice> supplierChoiceFrom(const QVariant& result) {
    const QVariantMap map = result.toMap();
    if (!map.value(kChosen).toBool())
        return std::nullopt;
    SupplierChoice choice;
    if (map.contains(kId))
        choice.id = map.value(kId).toString();
    if (map.contains(kName))
        choice.name = map.value(kName).toString();
    return choice;
}

QCoro::Task<std::optional<SupplierChoice>> pickSupplier(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId) {
    const QVariant result = co_await openSupplierPicker(context, container, std::move(currentId))->result();
    co_return supplierChoiceFrom(result);
}

} // namespace verallo
