/*
 * Shows the products as a list of reusable rows and leads a count from typing or scanning to
 * review and apply. StockCountFlow holds the draft and does the work; this widget keeps only the
 * search text, the chosen category and the switch, and syncRows redraws everything from those and
 * the flow. Provider changes enter through refresh, user actions through the coroutines ask, scan
 * and reviewAndApply, which finish with syncRows wherever the draft may have changed. Each
 * coroutine holds a QPointer to the tab and checks it after every wait, since the tab can be
 * destroyed meanwhile.
 */
#include "features/inventory/ui/stock_count_tab.h"

#include "app/messages/message_bar.h"
#include "app/state/intro_store.h"
#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/celebrations.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/rows_as_reached.h"
#include "app/ui/screen_intro.h"
#include "app/ui/search_field.h"
#include "app/ui/skeleton.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/inventory/ui/receive_goods_screen.h"
#include "features/inventory/ui/stock_count_dialogs.h"
#include "features/inventory/ui/stock_count_icons.h"
#include "features/inventory/ui/stock_count_progress_bar.h"
#include "features/inventory/ui/stock_rows.h"
#include "features/products/data/product_labels.h"
#include "features/products/data/products_providers.h"
#include "features/scanner/ui/scanner_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
// Both the least height of a card and the unit of the distance from the end at which more rows are
// asked for.
constexpr int kRowHeight = 64;
// Enough rows to fill the tallest window, and as many again each time the list is scrolled near its end.
constexpr qsizetype kRowsAtOnce = 40;

} // namespace

// One reusable line of the list. Rows are matched to products by position, so the product changes
// with the filter, and a hidden row still holds the last one it showed.
struct StockCountTab::Row {
    KeyCard* card = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* icon = nullptr;
    // Set whenever the row is shown.
    std::optional<Product> product;
};

StockCountTab::StockCountTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_flow(std::make_unique<StockCountFlow>(container)),
      m_watcher(new ProviderWatcher(container, this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("stockCountTab"));
    const AppTextTheme text = appTextTheme();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 8, kSide, 16);
    column->setSpacing(12);

    auto* intro = new ScreenIntro(
        QStringLiteral("conteo"), stock_count_icons::count, QStringLiteral("Conteo físico"),
        QStringLiteral("Cuenta lo que de verdad tienes en el estante y la app lo compara con lo que dice el "
                       "inventario. Si hay diferencia, la corrige."),
        QStringLiteral("conteo"));
    bindScreenIntro(intro, container);
    column->addWidget(intro);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new SearchField(QStringLiteral("Buscar por nombre o código"),
                               QStringLiteral("Buscar productos"), 20, [this](const QString& typed) {
                                   // The text is stored before the redraw because syncRows reads
                                   // m_searchText rather than taking an argument.
                                   m_searchText = typed;
                                   syncRows();
                               });
    searchRow->addWidget(m_search, 1);
    m_scan = new IconButton(stock_count_icons::scan, 24, QStringLiteral("Escanear código"));
    m_scan->setObjectName(QStringLiteral("scan"));
    m_scan->setFixedSize(44, 44);
    connect(m_scan, &QToolButton::clicked, this,
            [this] { fireAndForget(scan(), lcApp(), QStringLiteral("scanning for the stock count")); });
    searchRow->addWidget(m_scan);
    column->addLayout(searchRow);

    m_drawerHolder = new QWidget;
    auto* drawerLayout = new QVBoxLayout(m_drawerHolder);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_drawerHolder);

    auto* expectedRow = new QHBoxLayout;
    auto* expectedWords = new QVBoxLayout;
    expectedWords->setSpacing(2);
    QLabel* expectedTitle = plainLabel(QString(), withColor(text.bodyLarge, AppColors::label()));
    expectedTitle->setText(QStringLiteral("Ver lo esperado"));
    QLabel* expectedHint = plainLabel(QString(), withColor(text.bodySmall, AppColors::secondaryLabel()));
    expectedHint->setText(QStringLiteral("Apagado, cuentas sin saber cuánto debería haber."));
    expectedWords->addWidget(expectedTitle);
    expectedWords->addWidget(expectedHint);
    expectedRow->addLayout(expectedWords, 1);
    m_showExpected = new QCheckBox;
    m_showExpected->setObjectName(QStringLiteral("showExpected"));
    m_showExpected->setAccessibleName(QStringLiteral("Ver lo esperado"));
    // The switch has no field of its own: subtitle and ask read the checkbox directly, so
    // redrawing the rows is enough.
    connect(m_showExpected, &QCheckBox::toggled, this, [this] { syncRows(); });
    expectedRow->addWidget(m_showExpected, 0, Qt::AlignVCenter);
    column->addLayout(expectedRow);

    m_rowsBox = new QWidget;
    auto* rowsLayout = new QVBoxLayout(m_rowsBox);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    column->addWidget(m_rowsBox);
    m_empty = new EmptyState(stock_count_icons::empty, QStringLiteral("No hay productos por aquí todavía."));
    m_empty->setObjectName(QStringLiteral("countEmpty"));
    m_empty->setFixedHeight(280);
    column->addWidget(m_empty);
    column->addStretch(1);

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("countFooter"));
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(kSide, 8, kSide, 12);
    footerColumn->setSpacing(8);
    auto* progressRow = new QHBoxLayout;
    QLabel* counted = plainLabel(QString(), withColor(text.labelLarge, AppColors::secondaryLabel()));
    counted->setText(QStringLiteral("Contados"));
    progressRow->addWidget(counted, 1);
    m_progressText = new AnimatedValueText(QStringLiteral("0 de 0"), text.labelLarge, Qt::AlignRight);
    m_progressText->setObjectName(QStringLiteral("countProgressText"));
    progressRow->addWidget(m_progressText);
    footerColumn->addLayout(progressRow);
    m_progress = new StockCountProgressBar;
    footerColumn->addWidget(m_progress);
    m_review = new KeyButton({.label = QStringLiteral("Revisar y terminar"), .expand = true});
    m_review->setObjectName(QStringLiteral("reviewCount"));
    footerColumn->addWidget(m_review);

    QWidget* content = scrollAboveFooter(body, footer);
    // Must exist before the first syncRows, which asks it how many rows to show. The distance is 4
    // * 64 = 256 pixels, and its callback runs syncRows again with a higher limit.
    m_reach = new RowsAsReached(content->findChild<QScrollArea*>(), kRowsAtOnce, 4 * kRowHeight,
                                [this] { syncRows(); });

    m_stack = new QStackedWidget;
    // The order matters: refresh picks index 0, the skeleton, until the draft is loaded and index
    // 1, the content, afterwards.
    m_stack->addWidget(new SkeletonList);
    m_stack->addWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // This first call also registers the watches, and it needs every widget above to exist. The
    // draft is loaded after it, so the skeleton is already in place while load waits.
    refresh();
    fireAndForget(load(), lcApp(), QStringLiteral("loading the stock count draft"));
}

// Defined here because Row is complete only in this file, and destroying the vector of
// unique_ptr<Row> needs the full type.
StockCountTab::~StockCountTab() = default;

QCoro::Task<> StockCountTab::load() {
    QPointer<StockCountTab> self(this);
    // When the flow reports that nothing was loaded, the view stays as it was.
    const bool loaded = co_await m_flow->load();
    if (self && loaded)
        refresh();
}

QList<KeyCard*> StockCountTab::rows() const {
    QList<KeyCard*> shown;
    // isHidden tells whether the row itself was hidden by syncRows. isVisible would also be false
    // while a parent or the window isn't shown, which would make the list look empty.
    for (const auto& row : m_rows)
        if (!row->card->isHidden())
            shown << row->card;
    return shown;
}

qsizetype StockCountTab::matchingCount() const {
    // Counting the rows wouldn't do, as they stop at the limit while more products may match.
    return m_reach->matching();
}

QString StockCountTab::subtitleOf(const QString& productId) const {
    // Hidden rows are passed over because they keep an old product and its text.
    for (const auto& row : m_rows)
        if (!row->card->isHidden() && row->product && row->product->id() == productId)
            return row->subtitle->text();
    return {};
}

// Runs on every change of a watched provider and after the draft loads. The categories go first,
// because syncCategories may drop the chosen category and syncRows filters by it.
void StockCountTab::refresh() {
    m_watcher->watch(productsProvider);
    m_watcher->watch(categoriesProvider);
    m_watcher->watch(unsyncedOpsProvider);
    m_stack->setCurrentIndex(isLoaded() ? 1 : 0);
    syncCategories();
    syncRows();
}

// Rebuilds the filter drawer only when the list of category ids differs from the one it was built
// for; otherwise it just brings the chips and the active label up to date. Without that test each
// product change would tear down a drawer the user may have open.
void StockCountTab::syncCategories() {
    const QList<ProductCategory> categories =
        m_container.read(categoriesProvider).valueOrNull().value_or(QList<ProductCategory>{});
    QStringList ids;
    for (const ProductCategory& category : categories)
        ids << category.id;
    if (ids != m_chipIds) {
        delete m_drawer;
        m_drawer = nullptr;
        m_chips.clear();
        m_chipIds = ids;
        // A chosen category that has disappeared is let go; otherwise the list would stay filtered
        // by an id that no chip can switch off.
        if (m_category && !ids.contains(*m_category))
            m_category.reset();
        if (!categories.isEmpty()) {
            m_chipsBox = new QWidget;
            auto* chips = new FlowLayout(8, 8, m_chipsBox);
            QPointer<StockCountTab> self(this);
            // A chip gets two functions: one that says whether it is selected, asked again at each
            // sync, and one for the press. The press calls syncRows and not syncCategories, so a
            // chip is never deleted from inside its own press.
            auto* all = new ChoiceChip(
                QStringLiteral("Todos"), [self] { return self && !self->m_category; },
                [self] {
                    if (!self)
                        return;
                    self->m_category.reset();
                    self->syncRows();
                });
            chips->addWidget(all);
            m_chips << all;
            for (const ProductCategory& category : categories) {
                const QString id = category.id;
                auto* chip = new ChoiceChip(
                    category.name, [self, id] { return self && self->m_category == id; },
                    [self, id] {
                        if (!self)
                            return;
                        if (self->m_category == id)
                            self->m_category.reset();
                        else
                            self->m_category = id;
                        self->syncRows();
                    });
                chips->addWidget(chip);
                m_chips << chip;
            }
            m_drawer = new FilterDrawer(QStringLiteral("conteo"), m_chipsBox, {}, [self] {
                if (!self)
                    return;
                self->m_category.reset();
                self->syncRows();
            });
            m_drawer->setObjectName(QStringLiteral("categoryDrawer"));
            m_drawerHolder->layout()->addWidget(m_drawer);
        }
    }
    // With no categories, or while they load, there is no drawer, and the holder is hidden so that
    // it takes no space in the column.
    m_drawerHolder->setVisible(m_drawer != nullptr);
    if (!m_drawer)
        return;
    QStringList active;
    for (const ProductCategory& category : categories)
        if (m_category == category.id)
            active << category.name;
    m_drawer->setActiveLabels(active);
    for (ChoiceChip* chip : m_chips)
        chip->sync();
}

// Builds the second line of a row from the stored count and the product's present stock. With the
// switch on, a count of 8 against an expected 10 ends in " · hay diferencia", and 10 against 10
// ends after the expected amount. With the switch off neither the expected amount nor the
// difference is mentioned, so the row doesn't give the answer away.
QString StockCountTab::subtitle(const Product& product) const {
    const bool expectedShown = m_showExpected->isChecked();
    const QString& unit = product.row().unit;
    const Decimal expected = product.availableStock();
    const std::optional<QString> stored = m_flow->countText(product.id());
    if (!stored) {
        QString line = QStringLiteral("Sin contar");
        if (expectedShown)
            line += QStringLiteral(" · esperado ") + Money::qty(expected) + QLatin1Char(' ') + unitLabel(unit, expected);
        return line;
    }
    // The draft keeps the count as text; text that doesn't parse is shown as 0.
    const Decimal counted = Decimal::tryParse(*stored).value_or(Decimal(0));
    QString line = QStringLiteral("Contado: ") + Money::qty(counted) + QLatin1Char(' ') + unitLabel(unit, counted);
    if (expectedShown) {
        line += QStringLiteral(" · esperado ") + Money::qty(expected);
        if (counted != expected)
            line += QStringLiteral(" · hay diferencia");
    }
    return line;
}

// Redraws all that depends on the filter, the draft or the busy state: chips, rows, empty notice,
// progress and review button. It can be called at any time after construction, also before the
// draft is loaded, when it simply shows no rows.
void StockCountTab::syncRows() {
    // Repeated from syncCategories because a chip press comes straight here.
    if (m_drawer) {
        for (ChoiceChip* chip : m_chips)
            chip->sync();
        QStringList active;
        for (const ProductCategory& category :
             m_container.read(categoriesProvider).valueOrNull().value_or(QList<ProductCategory>{}))
            if (m_category == category.id)
                active << category.name;
        m_drawer->setActiveLabels(active);
    }
    QList<Product> visible = isLoaded() ? m_flow->visible(m_searchText, m_category) : QList<Product>{};
    // The separator keeps different filters apart: searching "ab" with no category and searching
    // "a" in a category with id "b" would otherwise give the same key.
    const QString filter = m_searchText + QChar(0x1F) + m_category.value_or(QString());
    // The limit is worked out from the full number of matches, so this has to come before the list
    // is cut.
    const qsizetype limit = m_reach->limitFor(filter, visible.size());
    visible.erase(visible.begin() + limit, visible.end());
    const AppTextTheme text = appTextTheme();
    // Rows are only added, never removed. If 40 exist and a search leaves 3 products, nothing is
    // made here and the loop below hides rows 3 to 39, ready for reuse.
    while (m_rows.size() < size_t(visible.size())) {
        auto row = std::make_unique<Row>();
        auto* inner = new QWidget;
        auto* line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        row->title = plainLabel(QString(), withColor(text.titleMedium, AppColors::label()));
        row->subtitle = plainLabel(QString(), withColor(text.bodySmall, AppColors::secondaryLabel()));
        words->addWidget(row->title);
        words->addWidget(row->subtitle);
        line->addLayout(words, 1);
        row->icon = new QLabel;
        row->icon->setTextFormat(Qt::PlainText);
        line->addWidget(row->icon, 0, Qt::AlignVCenter);
        // The plain pointer stays valid when the vector grows, because the vector moves the
        // unique_ptr and not the Row. Going through the row at press time gives the product it
        // shows then, not the one it was made for.
        Row* raw = row.get();
        QPointer<StockCountTab> self(this);
        row->card = new KeyCard(
            inner,
            [self, raw] {
                if (self)
                    fireAndForget(self->ask(*raw->product), lcApp(), QStringLiteral("counting a product"));
            },
            QMargins(16, 12, 16, 12), QMargins());
        row->card->setMinimumHeight(kRowHeight);
        m_rowsBox->layout()->addWidget(row->card);
        m_rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = *m_rows[i];
        const bool shown = i < size_t(visible.size());
        row.card->setVisible(shown);
        if (!shown)
            continue;
        // From here on every text, name and icon is set again, since the row may have shown
        // another product a moment ago.
        row.product = visible[qsizetype(i)];
        row.card->setObjectName(QStringLiteral("count:") + row.product->id());
        row.title->setText(row.product->name());
        const QString line = subtitle(*row.product);
        row.subtitle->setText(line);
        row.card->setSemanticLabel(row.product->name() + QStringLiteral(", ") + line);
        const bool counted = m_flow->countText(row.product->id()).has_value();
        // Read from the subtitle's ending, so the icon can't contradict the words: while the
        // expected amount is hidden, a count that differs still gets the plain check mark. A
        // change to that wording in subtitle must be made here too.
        const bool differs = line.endsWith(QStringLiteral(" · hay diferencia"));
        const VrIcon icon = !counted  ? stock_count_icons::edit
                            : differs ? stock_count_icons::warning
                                      : stock_count_icons::check;
        row.icon->setText(icon.text());
        row.icon->setObjectName(!counted  ? QStringLiteral("notCounted")
                                : differs ? QStringLiteral("differs")
                                          : QStringLiteral("counted"));
        setTextStyle(row.icon, VrIcons::font(22),
                     !counted  ? AppColors::secondaryLabel()
                     : differs ? AppColors::warning()
                               : AppColors::success());
    }
    // Before the draft is loaded an empty list means nothing yet, so the notice waits.
    m_empty->setVisible(isLoaded() && visible.isEmpty());
    // Rows made later would come last in the order of Tab, after the footer: they go after the switch.
    QList<QWidget*> cards;
    for (const auto& row : m_rows)
        cards << row->card;
    chainAfter(m_showExpected, cards);

    const auto [n, m] = m_flow->progress();
    m_progressText->setText(QString::number(n) + QStringLiteral(" de ") + QString::number(m));
    // With 3 of 12 counted the share is 0.25; the casts keep the division from being a
    // whole-number one, and a list of 0 products gives 0 instead of dividing by zero.
    m_progress->setShare(m == 0 ? 0.0 : qreal(n) / qreal(m));
    QPointer<StockCountTab> self(this);
    // At least one product must be counted, and no work may be under way; otherwise the button
    // gets an empty function, which leaves it with nothing to run.
    const bool enabled = !m_flow->isBusy() && n > 0;
    m_review->setOnPressed(enabled ? std::function<void()>([self] {
        if (self)
            fireAndForget(self->reviewAndApply(), lcApp(), QStringLiteral("reviewing the stock count"));
    })
                                   : std::function<void()>());
    m_review->setLoading(m_flow->isBusy());
}

// Takes the product by value, so the coroutine keeps its own copy while the dialog is open, even
// if the row is given another product meanwhile.
QCoro::Task<> StockCountTab::ask(Product product) {
    QPointer<StockCountTab> self(this);
    // With the switch off the dialog gets no expected amount at all, so the count stays blind
    // there too.
    const std::optional<Decimal> expected =
        m_showExpected->isChecked() ? std::optional<Decimal>(product.availableStock()) : std::nullopt;
    const std::optional<CountDialogResult> result =
        co_await askCount(this, product, m_flow->countText(product.id()), expected);
    // A dialog closed without a result leaves the draft untouched.
    if (!self || !result)
        co_return;
    const StockCountEntryOutcome outcome = co_await m_flow->enter(product, result->text);
    if (!self)
        co_return;
    // A refused entry is explained, and the rows are redrawn either way, so they show what the
    // draft really holds.
    if (outcome.kind == StockCountEntryOutcome::Kind::Refused)
        showMessage(this, outcome.message);
    syncRows();
}

QCoro::Task<> StockCountTab::scan() {
    QPointer<StockCountTab> self(this);
    const std::optional<QString> code = co_await scanBarcode(this, m_container);
    if (!self || !code)
        co_return;
    // The search text and the category play no part here; the code alone decides, and a match goes
    // on to the same dialog as a pressed row.
    const std::optional<Product> match = m_flow->findByCode(*code);
    if (!match) {
        showMessage(this, StockCountFlow::kNoSuchCode);
        co_return;
    }
    co_await ask(*match);
}

// Goes through review, dialog, note and apply in that order, and stops quietly at the first step
// that gives nothing to go on with. The review shown to the user is the same object that is
// applied.
QCoro::Task<> StockCountTab::reviewAndApply() {
    QPointer<StockCountTab> self(this);
    // The button is already disabled while the flow is busy, but this method is public and can be
    // called without it.
    if (m_flow->isBusy())
        co_return;
    const std::optional<StockCountReview> review = co_await m_flow->review();
    if (!self || !review)
        co_return;
    const ReviewDialogResult choice = co_await showCountReview(this, *review, m_flow->draft()->note);
    if (!self)
        co_return;
    // The note is stored before the choice is looked at, so it is kept even when the user closes
    // the review without applying.
    co_await m_flow->setNote(choice.note);
    if (!self || !choice.apply)
        co_return;
    // A QCoro task starts running as soon as it is called, so the flow has begun before it is
    // awaited. Redrawing between the two lets the button show the busy state; awaiting directly
    // would leave it unchanged until the end.
    auto applying = m_flow->apply(*review);
    syncRows();
    const StockCountApplyOutcome outcome = co_await std::move(applying);
    if (!self)
        co_return;
    // Redrawn before the outcome is announced, so the list and the button already match the
    // message.
    syncRows();
    switch (outcome.kind) {
    case StockCountApplyOutcome::Kind::Applied:
        celebrate(this, CelebrationLevel::Small);
        showSaved(this, outcome.message);
        break;
    case StockCountApplyOutcome::Kind::Unsent:
    case StockCountApplyOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    // Nothing is announced for this outcome; the redraw above is all the user sees.
    case StockCountApplyOutcome::Kind::Skipped:
        break;
    }
}

} // namespace verallo
