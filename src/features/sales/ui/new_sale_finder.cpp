/*
 * Builds the search, the filters and the quick row above the products, and keeps them in step with
 * the controller. Input goes one way, into the controller or out through the actions; what it
 * changed comes back only through refresh(), which is also where pills get marked as selected. The
 * sort pills are made once, while the category and quick rows are made again when a text signature
 * of their contents differs from the last one. The constructor leaves those two rows empty and the
 * quick row without a height, so the screen has to call refresh() and setWide() before they look
 * right.
 */
#include "features/sales/ui/new_sale_finder.h"

#include "app/state/intro_store.h"
#include "app/theme/vr_icons.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/key_button.h"
#include "app/ui/retire_widgets.h"
#include "app/ui/screen_intro.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_search_field.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Applied inside the scrolled content, so the first pill starts 16 px in while the row itself
// scrolls right up to the edges.
constexpr int kSide = 16;
constexpr int kChipRow = 44;
constexpr int kQuickWide = 56;
constexpr int kQuickNarrow = 68;

// A row that keeps the width its content asks for, so that the scroll area around it scrolls.
QWidget* fixedRow(QHBoxLayout*& row, int spacing) {
    auto* content = new QWidget;
    row = new QHBoxLayout(content);
    row->setContentsMargins(kSide, 0, kSide, 0);
    row->setSpacing(spacing);
    // Makes the widget follow its layout's size hint each time pills are added or removed. Without
    // it, a rebuilt row could keep a width that no longer fits its contents.
    row->setSizeConstraint(QLayout::SetFixedSize);
    return content;
}

} // namespace

// The widgets are made without a parent and get one through `column`. Their callbacks hold the
// controller as a plain pointer, so it must outlive them.
NewSaleFinder::NewSaleFinder(NewSaleController* controller, ProviderContainer& container,
                             NewSaleFinderActions actions, QVBoxLayout* column, QObject* parent)
    : QObject(parent), m_controller(controller), m_actions(std::move(actions)) {
    m_intro = new ScreenIntro(QStringLiteral("vender"), VrIcons::pointOfSale, QStringLiteral("Vender"),
                              QStringLiteral("Selecciona los productos que te pidieron y prepara tu venta"),
                              QStringLiteral("vender"));
    bindScreenIntro(m_intro, container);

    m_search = new SaleSearchField;
    // textChanged also fires when code sets the text, unlike textEdited, so clearing or filling
    // the field from elsewhere reaches the controller too.
    connect(m_search, &QLineEdit::textChanged, this,
            [controller](const QString& typed) { controller->setSearchText(typed); });
    // Submits what the field holds at the moment of Enter, untrimmed.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_actions.submit(m_search->text()); });
    connect(m_search, &SaleSearchField::scanRequested, this, [this] { m_actions.scan(); });

    // The filter panel: the orders, then the categories.
    auto* chips = new QWidget;
    auto* chipColumn = new QVBoxLayout(chips);
    chipColumn->setContentsMargins(0, 0, 0, 0);
    chipColumn->setSpacing(0);
    QHBoxLayout* sortRow = nullptr;
    QWidget* sortContent = fixedRow(sortRow, 8);
    // The order must match SaleSort's numeric values: refresh() treats the pill at index i as
    // SaleSort(i), and sortChip() looks one up by int(sort). A new order added out of place would
    // mark the wrong pill.
    for (const SaleSort sort : {SaleSort::Favourites, SaleSort::TopSellers, SaleSort::Alphabetical}) {
        auto* pill =
            new VrPill(saleSortLabel(sort), false, [controller, sort] { controller->setSort(sort); });
        pill->setObjectName(QStringLiteral("sort:") + saleSortLabel(sort));
        sortRow->addWidget(pill, 0, Qt::AlignVCenter);
        m_sortChips.append(pill);
    }
    QScrollArea* sortScroll = horizontalScroll(sortContent);
    sortScroll->setFixedHeight(kChipRow);
    chipColumn->addWidget(sortScroll);
    // Left empty here; rebuildCategoryChips() finds the layout again through m_categoryRow and
    // fills it.
    QHBoxLayout* categoryRow = nullptr;
    m_categoryRow = fixedRow(categoryRow, 8);
    m_categoryScroll = horizontalScroll(m_categoryRow);
    m_categoryScroll->setFixedHeight(kChipRow);
    chipColumn->addWidget(m_categoryScroll);
    // The labels given here are just the starting ones; refresh() replaces them as the filters
    // change.
    m_filters = new FilterDrawer(
        QStringLiteral("vender"), chips, controller->activeLabels(),
        [controller] { controller->clearFilters(); }, false, QMargins(0, 0, 0, 0));

    QHBoxLayout* quickRow = nullptr;
    m_quickContent = fixedRow(quickRow, 8);
    m_quickScroll = horizontalScroll(m_quickContent);
    m_quickScroll->setObjectName(QStringLiteral("quickRow"));

    // The intro and the search sit in layouts of their own for the side margins. The filters and
    // the quick row go straight into the column, so their scrolling reaches the edges.
    auto* introRow = new QVBoxLayout;
    introRow->setContentsMargins(kSide, 4, kSide, 0);
    introRow->addWidget(m_intro);
    column->addLayout(introRow);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSide, 4, kSide, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(m_filters);
    column->addWidget(m_quickScroll);
}

void NewSaleFinder::setWide(bool wide) {
    m_quickScroll->setFixedHeight(wide ? kQuickWide : kQuickNarrow);
}

// Safe to call after any change: selection, labels and visibility are set each time, while the
// rebuild functions skip rows whose contents are the same.
void NewSaleFinder::refresh() {
    for (int i = 0; i < m_sortChips.size(); ++i)
        m_sortChips[i]->setSelected(SaleSort(i) == m_controller->sort());
    rebuildCategoryChips();
    m_filters->setActiveLabels(m_controller->activeLabels());
    rebuildQuickRow();
    m_quickScroll->setVisible(m_controller->showsQuickRow());
}

void NewSaleFinder::rebuildCategoryChips() {
    QStringList signature;
    // The separator keeps the id and the name apart: id "1" with name "23" and id "12" with name
    // "3" would otherwise both read "123". With the name included, a renamed category also
    // rebuilds the row.
    for (const ProductCategory& category : m_controller->categories())
        signature << category.id + QLatin1Char('\x1f') + category.name;
    if (signature != m_categorySignature) {
        m_categorySignature = signature;
        auto* row = static_cast<QHBoxLayout*>(m_categoryRow->layout());
        retireLayoutItems(row);
        // A local copy, so that the pills capture the controller itself and not this object.
        NewSaleController* controller = m_controller;
        const auto add = [&](const QString& label, const std::optional<QString>& id) {
            auto* pill = new VrPill(label, false, [controller, id] { controller->chooseCategory(id); });
            pill->setObjectName(QStringLiteral("category:") + label);
            pill->setProperty("categoryId", id ? QVariant(*id) : QVariant());
            row->addWidget(pill, 0, Qt::AlignVCenter);
        };
        if (!m_controller->categories().isEmpty()) {
            add(QStringLiteral("Todos"), std::nullopt);
            for (const ProductCategory& category : m_controller->categories())
                add(category.name, category.id);
        }
    }
    m_categoryScroll->setVisible(!m_controller->categories().isEmpty());
    for (VrPill* pill : m_categoryRow->findChildren<VrPill*>()) {
        const QVariant id = pill->property("categoryId");
        const std::optional<QString> chipId =
            id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        pill->setSelected(chipId == m_controller->categoryFilter());
    }
}

// Makes the quick row again when the repeat button comes or goes, or when the products' ids, names
// or order change.
void NewSaleFinder::rebuildQuickRow() {
    const QList<Product> quick = m_controller->quickProducts();
    QStringList signature;
    // This entry is added even when there is nothing to repeat, as an empty string. The signature
    // therefore has at least one entry and differs from the initial empty list, so the first call
    // always gets past the check below.
    signature << (m_controller->canRepeatLast() ? QStringLiteral("repeat") : QString());
    for (const Product& product : quick)
        signature << product.id() + QLatin1Char('\x1f') + product.name();
    if (signature == m_quickSignature)
        return;
    m_quickSignature = signature;
    auto* row = static_cast<QHBoxLayout*>(m_quickContent->layout());
    // A quick button's own press may be what changed the row.
    retireLayoutItems(row);
    if (m_controller->canRepeatLast()) {
        // repeatLast() runs at the press, so it repeats the sale that is last by then, not the one
        // that was last when the button was made.
        auto* repeat = new KeyButton({.label = QStringLiteral("Repetir última venta"),
                                      .onPressed = [this] { m_actions.present(m_controller->repeatLast()); },
                                      .icon = sale_icons::repeat,
                                      .variant = KeyVariant::Primary,
                                      .compact = true});
        repeat->setObjectName(QStringLiteral("repeatLast"));
        row->addWidget(repeat, 0, Qt::AlignVCenter);
    }
    for (const Product& product : quick) {
        auto* button = new KeyButton({.label = product.name(),
                                      .onPressed = [this, product] { m_actions.add(product); },
                                      .variant = KeyVariant::Quiet,
                                      .compact = true});
        // quickButtons() recognises product buttons by this prefix.
        button->setObjectName(QStringLiteral("quick:") + product.id());
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

// A value outside the list gives null instead of an out-of-range access.
VrPill* NewSaleFinder::sortChip(SaleSort sort) const {
    return m_sortChips.value(int(sort), nullptr);
}

VrPill* NewSaleFinder::categoryChip(const QString& label) const {
    return m_categoryRow->findChild<VrPill*>(QStringLiteral("category:") + label);
}

// The button exists only if the last rebuild found a sale to repeat, so the lookup by name doubles
// as the test.
KeyButton* NewSaleFinder::repeatButton() const {
    return m_quickContent->findChild<KeyButton*>(QStringLiteral("repeatLast"));
}

QList<KeyButton*> NewSaleFinder::quickButtons() const {
    QList<KeyButton*> buttons;
    auto* row = m_quickContent->layout();
    // Walks the layout to get the buttons in the order shown; the prefix leaves out "Repetir
    // última venta", which shares the row.
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = qobject_cast<KeyButton*>(row->itemAt(i)->widget());
            button && button->objectName().startsWith(QLatin1String("quick:")))
            buttons.append(button);
    return buttons;
}

} // namespace verallo
