/*
 * Shows a sheet for choosing the customer of a sale, creating a new one or taking the present one
 * off. Typing goes to a CustomerPickerFlow, whose `changed` signal runs refresh() to show the
 * loader, a message or the rows. Every choice ends in choose(), which closes the dialog with a
 * map, and pickedFrom() turns that map back into a PickedCustomer. Three endings stay apart on the
 * way: no valid result means nothing was chosen, an empty map means the customer is to be removed,
 * and a map with "id" names the one picked.
 */
#include "features/customers/ui/customer_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/customers/ui/customer_editor.h"
#include "features/customers/ui/customer_icons.h"
#include "features/more/ui/hub_search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kWidth = 440;
// The least height of the sheet, and also its height when no host widget is found to measure.
constexpr int kMinHeight = 320;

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
        // A bar of 40 by 5 centred across the widget: at a width of 408 it starts at x = 184. The
        // radius of 2.5 is half the height, which makes the ends fully round.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 4, 40, 5), 2.5, 2.5);
    }
};

// The fixed width centres each glyph in an equal slot, so titles line up between rows that show an
// icon.
QLabel* glyph(VrIcon icon, const ThemeColor& color) {
    auto* label = new QLabel(icon.text());
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(28);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, VrIcons::font(22), color);
    return label;
}

} // namespace

// Builds an empty row; set() gives it its content and can be called again to reuse it for another
// customer.
PickerRow::PickerRow(std::function<void()> onTap, QWidget* parent)
    : FoldHeader(12, std::move(onTap), parent) {
    setObjectName(QStringLiteral("pickerRow"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_icon = glyph({}, AppColors::accent());
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(QString(), text.bodyLarge, 1);
    TextStyle small = text.bodySmall;
    small.color = AppColors::warning();
    m_subtitle = new TextBlock(QString(), small, 1);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);
    m_check = glyph(VrIcons::check, AppColors::accent());
    m_check->setObjectName(QStringLiteral("current"));
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // Lets taps on the icon and texts fall through to the row, which handles them. It must come
    // after addLayout(), which is what makes the texts children of the row.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
}

// Sets every part each time, the hidden ones included, so nothing is left over from the customer
// the row showed before. The accessible label joins what is visible: title "Ana", subtitle "50"
// and a check give "Ana, 50, elegido".
void PickerRow::set(VrIcon icon, const QString& title, const QString& subtitle, bool checked) {
    m_icon->setText(icon.text());
    m_icon->setVisible(!icon.isNull());
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_checked = checked;
    m_check->setVisible(checked);
    QString label = title;
    if (!subtitle.isEmpty())
        label += QStringLiteral(", ") + subtitle;
    if (checked)
        label += QStringLiteral(", elegido");
    setAccessibleLabel(label);
}

QString PickerRow::title() const {
    return m_title->text();
}

QString PickerRow::subtitle() const {
    return m_subtitle->text();
}

// The flow is a child of the sheet and goes away with it. The dialog is held by reference, as the
// sheet lives inside it.
CustomerPickerSheet::CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                                         std::optional<QString> currentId, int height)
    : m_dialog(dialog), m_opener(opener),
      m_flow(new CustomerPickerFlow(container, std::move(currentId), this)) {
    setObjectName(QStringLiteral("customerPicker"));
    auto* card = new DialogCard;
    // A fixed size keeps the sheet from jumping as the search shortens the list. A height of 250
    // is raised to 320, while 600 stays as it is.
    card->setFixedSize(kWidth, std::max(kMinHeight, height));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 6, 16, 16);
    column->setSpacing(8);
    column->addWidget(new Handle);

    m_search = new HubSearchField;
    m_search->setHint(QStringLiteral("Buscar cliente"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Buscar cliente"));
    connect(m_search, &HubSearchField::textChanged, this,
            [this](const QString& typed) { m_flow->setSearch(typed); });
    column->addWidget(m_search);

    // Whether to offer creation and removal is settled once, when the sheet opens; refresh()
    // doesn't look at it again.
    if (m_flow->canCreate()) {
        m_new = new PickerRow([this] { createCustomer(); });
        m_new->setObjectName(QStringLiteral("newCustomerRow"));
        m_new->set(customer_icons::personAdd, QStringLiteral("Nuevo cliente"), {}, false);
        column->addWidget(m_new);
    }
    if (m_flow->offersRemoval()) {
        // A PickedCustomer without an id is the request to remove.
        m_remove = new PickerRow([this] { choose(PickedCustomer{}); });
        m_remove->setObjectName(QStringLiteral("removeCustomerRow"));
        m_remove->set(customer_icons::unassign, QStringLiteral("Quitar cliente de esta venta"), {}, false);
        column->addWidget(m_remove);
    }

    // The loader, the message and the list share the space below the search with equal stretch,
    // and refresh() shows the one that fits.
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
    // The stretch stays last and keeps a few rows at the top; refresh() inserts new rows before
    // it.
    rows->addStretch(1);
    QScrollArea* scroll = verticalScroll(m_rowsBox);
    // The rows lie on the sheet's card (setting the widget turned its background on).
    m_rowsBox->setAutoFillBackground(false);
    m_rowsScroll = scroll;
    column->addWidget(m_rowsScroll, 1);

    connect(m_flow, &CustomerPickerFlow::changed, this, [this] { refresh(); });
    refresh();
    m_search->setFocus();
}

// Leaves out the spare rows that refresh() keeps hidden for reuse.
QList<PickerRow*> CustomerPickerSheet::customerRows() const {
    QList<PickerRow*> shown;
    for (PickerRow* row : m_rows)
        if (!row->isHidden())
            shown << row;
    return shown;
}

// Once the dialog is closing, a second tap is dropped, so the first choice stands.
void CustomerPickerSheet::choose(const PickedCustomer& picked) {
    if (m_dialog.isClosing())
        return;
    QVariantMap result;
    if (picked.id)
        result.insert(QStringLiteral("id"), *picked.id);
    m_dialog.pop(result);
}

void CustomerPickerSheet::createCustomer() {
    // Prevents a second editor from opening over the first while createFlow() is still waiting.
    if (m_creating || m_dialog.isClosing())
        return;
    fireAndForget(createFlow(), lcApp(), QStringLiteral("creating a customer from the picker"));
}

QCoro::Task<> CustomerPickerSheet::createFlow() {
    QPointer<CustomerPickerSheet> self(this);
    // The editor opens from the widget that opened the sheet, or from the sheet itself if that
    // widget has been destroyed.
    QWidget* context = m_opener ? m_opener.data() : static_cast<QWidget*>(this);
    // QCoro tasks start running at once, so the flag is set before createCustomer() returns and
    // the next tap already sees it.
    m_creating = true;
    const std::optional<QString> id = co_await showCustomerEditor(context, m_flow->container());
    if (!self)
        co_return;
    m_creating = false;
    // A newly created customer is picked straight away. Without an id the sheet stays open for
    // another choice.
    if (id)
        choose(PickedCustomer{id});
}

void CustomerPickerSheet::refresh() {
    using Content = CustomerPickerFlow::Content;
    const Content content = m_flow->content();
    m_loader->setVisible(content == Content::Loading);
    const bool list = content == Content::List;
    m_message->setVisible(content == Content::Empty || content == Content::Error);
    m_message->setText(list ? QString() : m_flow->emptyText());
    m_rowsScroll->setVisible(list);

    // The conditional yields a list by value, and binding it to the reference keeps it alive to
    // the end of the function. Outside the list state it is empty, which hides all the rows below.
    const QList<Customer>& visible = list ? m_flow->visible() : QList<Customer>{};
    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // Rows are added when needed and never deleted. With 5 rows and 3 matches the last two are
    // hidden; if 7 match later, only two more are created.
    while (m_rows.size() < visible.size()) {
        const qsizetype index = m_rows.size();
        // The row remembers its position, not a customer, because the customer at that position
        // changes with each search. The tap looks it up in the flow's current list, and the bounds
        // test covers a list that has become shorter.
        auto* row = new PickerRow([this, index] {
            if (index < m_flow->visible().size())
                choose(PickedCustomer{m_flow->visible()[index].id()});
        });
        // With three rows the stretch sits at index 3; inserting there puts the new row after the
        // others and moves the stretch to 4.
        layout->insertWidget(int(m_rows.size()), row);
        m_rows << row;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        PickerRow* row = m_rows[i];
        row->setVisible(i < visible.size());
        if (i >= visible.size())
            continue;
        const Customer& customer = visible[i];
        // The null icon hides the icon slot, and a customer with no owed text gets no second line.
        row->set({}, customer.name(), CustomerPickerFlow::owedText(customer).value_or(QString()),
                 m_flow->isCurrent(customer));
    }
}

SoftDialog* openCustomerPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId) {
    // The lambda takes copies and a QPointer, so it refers to none of this function's parameters
    // and notices if the opener is destroyed.
    ProviderContainer* scope = &container;
    QPointer<QWidget> opener(context);
    QWidget* host = dialogHostFor(context);
    const int height = host ? int(host->height() * CustomerPickerSheet::kHeightShare) : kMinHeight;
    return openSoftDialog(context, [scope, opener, currentId, height](SoftDialog& dialog) -> QWidget* {
        return new CustomerPickerSheet(dialog, opener, *scope, currentId, height);
    });
}

// Undoes what choose() packed. An empty map is still a valid QVariant, which is how a removal
// differs from a sheet closed without a choice: the first gives a PickedCustomer without id, the
// second nullopt.
std::optional<PickedCustomer> pickedFrom(const QVariant& result) {
    if (!result.isValid())
        return std::nullopt;
    const QVariantMap map = result.toMap();
    PickedCustomer picked;
    if (map.contains(QStringLiteral("id")))
        picked.id = map.value(QStringLiteral("id")).toString();
    return picked;
}

// Callers must test both levels: nullopt leaves the sale as it was, and a value without an id
// takes the customer off.
QCoro::Task<std::optional<PickedCustomer>> pickCustomer(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId) {
    const QVariant result = co_await openCustomerPicker(context, container, std::move(currentId))->result();
    co_return pickedFrom(result);
}

} // namespace verallo
