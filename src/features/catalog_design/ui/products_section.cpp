/*
 * Builds the part of the catalogue editor where the user picks featured products, labels products
 * and orders categories. The flow holds the theme and this widget keeps almost no copy of it:
 * clicks and drags turn into m_flow.edit calls, and refresh reads the flow again to bring rows,
 * chips, error lines and button visibility in line. Adding a product runs as a coroutine that
 * waits for a choice in a sheet and then edits the theme. The lists carry product ids, and names
 * are looked up among the visible products when shown.
 */
#include "features/catalog_design/ui/products_section.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/choice_chip.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/ui/design_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kStar{0xE838};
constexpr VrIcon kTag{0xE54E};
constexpr VrIcon kSort{0xE164};
constexpr qreal kSheetShare = 0.7;

// The stored tag values, in the order their chips appear; tag() starts a new label at "new", the
// first of them.
const std::array<const char*, 3> kTagKeys{"new", "sale", "best"};

QPushButton* addButton(const QString& label, const char* name) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", QStringLiteral("text"));
    button->setIconSize(QSize(20, 20));
    // The icon is drawn with the accent of the moment, so the same lambda paints it now and is
    // then handed to followTheme to be run again.
    const auto paint = [button] { button->setIcon(glyphIcon(VrIcons::add, 20, AppColors::accent())); };
    paint();
    followTheme(button, paint);
    return button;
}

DesignSection* wrapSection(QVBoxLayout* column, const QString& title, VrIcon icon, const QString& hint) {
    auto* section = new DesignSection(title, icon, hint);
    column->addWidget(section);
    return section;
}

} // namespace

// Gives back the id of the product clicked, or nothing when the sheet ends without a choice.
// Products whose id is in excludedIds get no row.
QCoro::Task<std::optional<QString>> pickProduct(QWidget* context, QList<Product> products,
                                                QStringList excludedIds) {
    // This is a plain function that returns the task, so its parameters are gone while the sheet
    // is still waiting. The lambda therefore holds its own copies of both lists.
    return askInSheet<QString>(
        context, [products, excludedIds](SoftDialog&, std::function<void(QString)> done) {
            QWidget* card = sheetCard(
                [&](QVBoxLayout* column) {
                    // Counts the rows really added, not the products received: with two products
                    // that are both excluded it stays 0 and the note below takes the place of the
                    // list.
                    int offered = 0;
                    for (const Product& product : products) {
                        if (excludedIds.contains(product.id()))
                            continue;
                        ++offered;
                        auto* row = new QPushButton(product.name());
                        row->setObjectName(QStringLiteral("pick:") + product.id());
                        row->setProperty("variant", QStringLiteral("text"));
                        row->setMinimumHeight(48);
                        row->setCursor(Qt::PointingHandCursor);
                        // The sheet is made anew each time it opens: the colours of the moment are the right
                        // ones.
                        row->setStyleSheet(
                            QStringLiteral("QPushButton { text-align: left; padding: 0 12px; color: %1; }")
                                .arg(QColor(AppColors::label()).name()));
                        const QString id = product.id();
                        // The click comes long after this builder has returned, so done and the id
                        // are captured by value; product is only a reference into the loop's list.
                        QObject::connect(row, &QPushButton::clicked, row, [done, id] { done(id); });
                        column->addWidget(row);
                    }
                    if (offered == 0) {
                        auto* none = designNote(QStringLiteral("No quedan más productos por elegir."));
                        none->setObjectName(QStringLiteral("noneLeft"));
                        column->addWidget(none);
                    }
                },
                440, nullptr, kSheetShare);
            return card;
        });
}

ProductsSection::ProductsSection(CustomizeCatalogFlow& flow, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    DesignSection* featured = wrapSection(column, QStringLiteral("Productos destacados"), kStar,
                                          QStringLiteral("Arrastra para cambiar el orden."));
    // The positions are those of the rows, which refresh fills one for one from t.featured, so
    // they index the stored list directly.
    m_featured = new ReorderList([this](int from, int to) {
        m_flow.edit([from, to](CatalogTheme& t) { t.featured = movedItem(t.featured, from, to); });
    });
    m_featured->setObjectName(QStringLiteral("featuredList"));
    featured->body()->addWidget(m_featured);
    m_featuredEmpty = designNote(QStringLiteral(
        "Ahora salen primero los que marcaste con estrella. Elige hasta 6 para decidir tú el orden."));
    featured->body()->addWidget(m_featuredEmpty);
    m_featuredError = designErrorLine();
    featured->body()->addWidget(m_featuredError);
    m_feature = addButton(QStringLiteral("Destacar un producto"), "featureProduct");
    connect(m_feature, &QPushButton::clicked, this,
            [this] { fireAndForget(feature(), lcApp(), QStringLiteral("featuring a product")); });
    featured->body()->addWidget(m_feature, 0, Qt::AlignLeft);

    DesignSection* tags =
        wrapSection(column, QStringLiteral("Etiquetas"), kTag,
                    QStringLiteral("«Últimas unidades» se pone sola cuando quedan de 1 a 3."));
    m_tags = new QWidget;
    m_tagColumn = new QVBoxLayout(m_tags);
    m_tagColumn->setContentsMargins(0, 0, 0, 0);
    m_tagColumn->setSpacing(10);
    tags->body()->addWidget(m_tags);
    m_tagsError = designErrorLine();
    tags->body()->addWidget(m_tagsError);
    m_tag = addButton(QStringLiteral("Etiquetar un producto"), "tagProduct");
    connect(m_tag, &QPushButton::clicked, this,
            [this] { fireAndForget(tag(), lcApp(), QStringLiteral("labelling a product")); });
    tags->body()->addWidget(m_tag, 0, Qt::AlignLeft);

    DesignSection* categories =
        wrapSection(column, QStringLiteral("Orden de las categorías"), kSort,
                    QStringLiteral("Arrastra para ordenar. «Otros productos» siempre va al final."));
    m_categorySection = categories;
    // The rows show displayedCategoryOrder, which can differ from the stored categoryOrder, so the
    // positions only make sense against that same computed list. It is worked out again here, and
    // the whole result is stored: after a first drag with an empty categoryOrder, the theme holds
    // every category shown and not just the one moved.
    m_categories = new ReorderList([this](int from, int to) {
        const QStringList shown =
            displayedCategoryOrder(m_flow.theme().categoryOrder, m_flow.categoryNames());
        m_flow.edit([&shown, from, to](CatalogTheme& t) { t.categoryOrder = movedItem(shown, from, to); });
    });
    m_categories->setObjectName(QStringLiteral("categoryList"));
    categories->body()->addWidget(m_categories);
    m_alphabetical = new QPushButton(QStringLiteral("Volver al orden de la A a la Z"));
    m_alphabetical->setObjectName(QStringLiteral("alphabetical"));
    m_alphabetical->setProperty("variant", QStringLiteral("text"));
    // An empty categoryOrder means no order of the user's own; refresh also hides this button in
    // that state.
    connect(m_alphabetical, &QPushButton::clicked, this,
            [this] { m_flow.edit([](CatalogTheme& t) { t.categoryOrder.clear(); }); });
    categories->body()->addWidget(m_alphabetical, 0, Qt::AlignLeft);
    // Must stay last, since refresh uses the lists, labels and buttons created above.
    refresh();
}

QCoro::Task<> ProductsSection::feature() {
    // The section may be destroyed while the sheet is open. After the co_await, self has to be
    // checked before anything reaches m_flow, which is read through this.
    QPointer<ProductsSection> self(this);
    const std::optional<QString> id = co_await pickProduct(this, m_flow.visible(), m_flow.theme().featured);
    if (!self || !id)
        co_return;
    // The limit and the duplicate check are made again on the theme as it is now, because it may
    // have changed while the sheet was open. The id is captured by reference, which relies on edit
    // running the change before it returns.
    m_flow.edit([&id](CatalogTheme& t) {
        if (t.featured.size() < kMaxFeatured && !t.featured.contains(*id))
            t.featured.append(*id);
    });
}

QCoro::Task<> ProductsSection::tag() {
    QPointer<ProductsSection> self(this);
    // Products that already have a label are left out of the sheet, so choosing here can't reset
    // an existing label to "new".
    QStringList labelled;
    for (const auto& entry : m_flow.theme().productTags)
        labelled.append(entry.first);
    const std::optional<QString> id = co_await pickProduct(this, m_flow.visible(), labelled);
    if (!self || !id)
        co_return;
    m_flow.edit([&id](CatalogTheme& t) {
        if (t.productTags.size() < kMaxProductTags && !entryValue(t.productTags, *id))
            setEntry(t.productTags, *id, QStringLiteral("new"));
    });
}

// Makes one block per labelled product, with its name, a remove button and the chips. Blocks are
// made again only when the ids or their order change; choosing another chip leaves the ids alone,
// so the existing widgets stay and are just updated by the loops at the end.
void ProductsSection::rebuildTags() {
    QStringList keys;
    for (const auto& entry : m_flow.theme().productTags)
        keys.append(entry.first);
    const QList<Product> visible = m_flow.visible();
    if (keys != m_tagKeys) {
        m_tagKeys = keys;
        while (QLayoutItem* item = m_tagColumn->takeAt(0)) {
            // Deferred deletion matters because a rebuild can be reached from the click of a
            // button inside the block, which must outlive its own handler. The layout item is not
            // a QObject and is deleted at once.
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (const QString& id : keys) {
            auto* block = new QWidget;
            block->setObjectName(QStringLiteral("tag:") + id);
            auto* blockColumn = new QVBoxLayout(block);
            blockColumn->setContentsMargins(0, 0, 0, 0);
            blockColumn->setSpacing(6);
            auto* header = new QHBoxLayout;
            auto* name = plainLabel(productNameOf(visible, id), appTextTheme().bodyLarge);
            name->setObjectName(QStringLiteral("title"));
            header->addWidget(name, 1);
            auto* remove = new IconButton(VrIcons::close, 20, QStringLiteral("Quitar etiqueta"));
            remove->setObjectName(QStringLiteral("removeTag"));
            connect(remove, &QToolButton::clicked, this,
                    [this, id] { m_flow.edit([&id](CatalogTheme& t) { removeEntry(t.productTags, id); }); });
            header->addWidget(remove);
            blockColumn->addLayout(header);
            auto* chips = new QWidget;
            auto* chipFlow = new FlowLayout(8, 8, chips);
            chips->setLayout(chipFlow);
            for (const char* key : kTagKeys) {
                const QString value = QLatin1String(key);
                // The chip gets a question and an action instead of a stored state: whether it is
                // chosen is read from the flow each time. If the product has no entry the
                // comparison is false, so no chip counts as chosen.
                chipFlow->addWidget(new ChoiceChip(
                    tagText(value),
                    [this, id, value] { return entryValue(m_flow.theme().productTags, id) == value; },
                    [this, id, value] {
                        m_flow.edit([&](CatalogTheme& t) { setEntry(t.productTags, id, value); });
                    }));
            }
            blockColumn->addWidget(chips);
            m_tagColumn->addWidget(block);
        }
    }
    // Runs on every call, even without a rebuild, since a changed tag value or product name
    // doesn't alter the keys.
    for (ChoiceChip* chip : m_tags->findChildren<ChoiceChip*>())
        chip->sync();
    for (QLabel* title : m_tags->findChildren<QLabel*>(QStringLiteral("title"))) {
        // The title's parent is the block, whose object name is "tag:" followed by the id;
        // dropping four characters turns "tag:p7" into "p7". Changing that prefix means changing
        // this number too.
        const QString id = title->parentWidget()->objectName().mid(4);
        title->setText(productNameOf(visible, id));
    }
}

QList<QWidget*> ProductsSection::tabAreas() const {
    return {m_featured, m_feature, m_tags, m_tag, m_categories, m_alphabetical};
}

// Can be called at any time after construction: it only reads the flow and never edits it.
void ProductsSection::refresh() {
    const CatalogTheme& theme = m_flow.theme();
    const QList<Product> visible = m_flow.visible();
    const ThemeErrors errors = m_flow.errors();

    QList<ReorderList::Row> rows;
    for (const QString& id : theme.featured) {
        auto* remove = new IconButton(VrIcons::close, 20, QStringLiteral("Quitar"));
        remove->setObjectName(QStringLiteral("removeFeatured"));
        // Removal goes by id and not by row number, so the button still takes out the right
        // product after a drag has changed the order.
        connect(remove, &QToolButton::clicked, this,
                [this, id] { m_flow.edit([&id](CatalogTheme& t) { t.featured.removeOne(id); }); });
        rows.append({id, productNameOf(visible, id), remove});
    }
    m_featured->setRows(rows);
    // The names are written again after setRows, so a renamed product shows its current name
    // whatever setRows did with rows it already had. A missing handle or title is skipped.
    for (int i = 0; i < theme.featured.size(); ++i)
        if (QWidget* handle = m_featured->handle(i))
            if (auto* title = handle->parentWidget()->findChild<QLabel*>(QStringLiteral("title")))
                title->setText(productNameOf(visible, theme.featured[i]));
    m_featured->setVisible(!theme.featured.isEmpty());
    m_featuredEmpty->setVisible(theme.featured.isEmpty());
    setDesignError(m_featuredError, themeErrorOf(errors, QStringLiteral("featured")));
    // At the limit the button goes away, and it returns once a product is removed; feature()
    // applies the same limit when it edits.
    m_feature->setVisible(theme.featured.size() < kMaxFeatured);

    rebuildTags();
    setDesignError(m_tagsError, themeErrorOf(errors, QStringLiteral("tags")));
    m_tag->setVisible(theme.productTags.size() < kMaxProductTags);

    const QStringList shown = displayedCategoryOrder(theme.categoryOrder, m_flow.categoryNames());
    // With fewer than two categories there is nothing to order, and until the categories are known
    // the list can't be relied on, so the whole section stays hidden. Its rows are still set
    // below.
    m_categorySection->setVisible(m_flow.categoriesKnown() && shown.size() >= 2);
    QList<ReorderList::Row> categoryRows;
    // A category has no separate id, so its name serves as both key and text, and the row carries
    // no button.
    for (const QString& name : shown)
        categoryRows.append({name, name, nullptr});
    m_categories->setRows(categoryRows);
    m_alphabetical->setVisible(!theme.categoryOrder.isEmpty());
}

} // namespace verallo
