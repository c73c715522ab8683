/*
 * Lists what each seller sold in a chosen period and opens a seller's sheet from their card.
 * Choosing a period leads to setPeriod() and then subscribe(), which listens to that period's
 * provider and stores its latest state in m_result. present() turns m_result into one of four
 * views: skeleton, failure, nobody or the list. It rebuilds the cards only when the result differs
 * from m_shown, the one they were last built from. A refresh just invalidates the provider, and
 * the new result comes back through the same listener.
 */
#include "features/statistics/ui/sellers_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "features/reports/ui/period_selector.h"
#include "features/statistics/ui/seller_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr VrIcon kIntroIcon{0xE7EF};
constexpr VrIcon kFailureIcon{0xE02A};
constexpr VrIcon kNobodyIcon{0xE7FD};
constexpr VrIcon kChevron{0xE5CC};

const QString kFailureText = QStringLiteral(
    "Sin conexión y sin datos guardados de este período.\nÁbrelo una vez con internet y quedará disponible.");

QVBoxLayout* columnOf(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

SellersScreen::SellersScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Ventas por vendedor"), .onRefresh = [this] { refresh(); }},
              parent),
      m_watch(container, this, [this] { present(); }), m_period(Period::week(businessNow().date())) {
    setObjectName(QStringLiteral("sellersScreen"));
    auto* content = new QWidget;
    QVBoxLayout* column = columnOf(content, 0);
    column->setContentsMargins(kSide, 8, kSide, 24);
    addIntro(
        column,
        new ScreenIntro(QStringLiteral("ventas-vendedor"), kIntroIcon, QStringLiteral("Ventas por vendedor"),
                        QStringLiteral("Aquí ves cuánto vendió cada persona de tu equipo y qué productos "
                                       "vendió. Toca un nombre para ver el detalle."),
                        QStringLiteral("ventas-vendedor")),
        QMargins(0, 0, 0, 12));
    m_selector = new PeriodSelector(m_period);
    // The selector only reports the choice; setPeriod() is the one place that changes m_period and
    // the subscription.
    connect(m_selector, &PeriodSelector::periodChosen, this,
            [this](const Period& period) { setPeriod(period); });
    column->addWidget(m_selector);
    column->addSpacing(12);

    m_skeleton = new SkeletonFigureCard(4);
    column->addWidget(m_skeleton);
    m_failure = new EmptyState(kFailureIcon, kFailureText);
    m_failure->setFixedHeight(300);
    column->addWidget(m_failure);
    m_nobody = new EmptyState(kNobodyIcon, QStringLiteral("Nadie ha vendido en estas fechas.\nCuando haya "
                                                          "ventas, las verás aquí."));
    m_nobody->setFixedHeight(260);
    column->addWidget(m_nobody);
    // Banner, total and cards sit in one widget, so present() shows or hides them together.
    m_list = new QWidget;
    QVBoxLayout* list = columnOf(m_list, 12);
    m_banner = new OfflineBanner;
    list->addWidget(m_banner);
    m_total = new TextBlock(QString(), withWeight(appTextTheme().titleMedium, 700));
    m_total->setObjectName(QStringLiteral("total"));
    list->addWidget(m_total);
    m_cardsBox = new QWidget;
    columnOf(m_cardsBox, 10);
    list->addWidget(m_cardsBox);
    column->addWidget(m_list);
    column->addStretch(1);

    QScrollArea* scroll = verticalScroll(content);
    new PullToRefresh(scroll, [this] { refresh(); });
    addBody(new VrColumn(scroll, kColumnWidth));
    // Comes last because it calls present(), which touches the widgets built above.
    subscribe();
}

// isHidden() is the widget's own flag, so this answers correctly even while the whole screen is
// off screen.
SkeletonFigureCard* SellersScreen::skeleton() const {
    return m_skeleton->isHidden() ? nullptr : m_skeleton;
}

EmptyState* SellersScreen::failure() const {
    return m_failure->isHidden() ? nullptr : m_failure;
}

EmptyState* SellersScreen::nobody() const {
    return m_nobody->isHidden() ? nullptr : m_nobody;
}

TextBlock* SellersScreen::total() const {
    // m_total is never hidden by itself; its visibility is that of the list around it.
    return m_list->isHidden() ? nullptr : m_total;
}

void SellersScreen::setPeriod(const Period& period) {
    // The selector is set even when the period is unchanged, so it agrees with m_period after a
    // call from code as well as after a tap. Only a real change subscribes again.
    m_selector->setPeriod(period);
    if (period == m_period)
        return;
    m_period = period;
    subscribe();
}

void SellersScreen::refresh() {
    // m_result is left alone here, so what is on screen stays until the listener delivers a new
    // state.
    m_watch.container().invalidate(sellersProvider(m_period));
}

void SellersScreen::subscribe() {
    // Assigning replaces the subscription to the previous period. The listener stores the state
    // and leaves the drawing to the watcher's update, whose callback is present().
    m_subscription = m_watch.container().listen(sellersProvider(m_period), [this](const auto& next) {
        m_result = next;
        m_watch.scheduleUpdate();
    });
    // The state the provider already has is read and drawn at once; the listener covers the
    // changes after it.
    m_result = m_watch.container().read(sellersProvider(m_period));
    present();
}

void SellersScreen::present() {
    enum class Shown { Loading, Failed, Rows };
    const Shown shown =
        m_result.when([](const SellersResult&) { return Shown::Rows; }, [] { return Shown::Loading; },
                      [](std::exception_ptr) { return Shown::Failed; });
    m_skeleton->setVisible(shown == Shown::Loading);
    m_failure->setVisible(shown == Shown::Failed);
    const SellersResult* result = shown == Shown::Rows ? &*m_result.valueOrNull() : nullptr;
    m_nobody->setVisible(result && result->rows.isEmpty());
    m_list->setVisible(result && !result->rows.isEmpty());
    // m_shown survives loading, failure and an empty period, so when the same result returns, the
    // cards already built are simply made visible again and do not replay their entrance.
    if (!result || result->rows.isEmpty() || m_shown == *result)
        return;
    m_banner->setState(result->savedAt, 0);
    const Decimal total = sellersTotal(result->rows);
    m_total->setText(QStringLiteral("Total del período: ") + Money::cup(total));
    // A card's parent is the FadeSlideIn that wraps it, so the wrapper is removed and takes the
    // card with it. It is hidden first because deleteLater() waits for the event loop, and old and
    // new cards would otherwise show together.
    for (KeyCard* card : m_cards) {
        card->parentWidget()->hide();
        card->parentWidget()->deleteLater();
    }
    // Cleared at once, so that cards() does not hand out widgets that are waiting to be deleted.
    m_cards.clear();
    m_shownRows.clear();
    const AppTextTheme text = appTextTheme();
    // The cards' callbacks hold this guarded pointer instead of `this`, and do nothing once the
    // screen is gone.
    QPointer<SellersScreen> self(this);
    int position = 0;
    for (const SellerSales& seller : result->rows) {
        const std::optional<QString> share = sellerShare(seller.revenueCup, total);
        // Without a gross profit for the seller there is no profit line at all, rather than one
        // that says zero.
        const std::optional<QString> profit =
            seller.grossProfitCup
                ? std::optional(QStringLiteral("Ganancia ") + Money::cup(*seller.grossProfitCup))
                : std::nullopt;
        auto* inside = new QWidget;
        auto* row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        left->addWidget(new TextBlock(seller.sellerName, withWeight(text.bodyLarge, 600), 2));
        left->addWidget(new TextBlock(sellerCounts(seller), withSecondaryColor(text.bodySmall), 1));
        if (profit)
            left->addWidget(new TextBlock(*profit, withSecondaryColor(text.bodySmall), 1));
        row->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        right->addWidget(
            new TextBlock(Money::cup(seller.revenueCup), withWeight(text.bodyLarge, 700), 1, Qt::AlignRight));
        if (share)
            right->addWidget(new TextBlock(*share, withSecondaryColor(text.bodySmall), 1, Qt::AlignRight));
        row->addLayout(right);
        row->addWidget(
            new TextBlock(kChevron.text(), TextStyle{VrIcons::font(20), AppColors::secondaryLabel()}), 0,
            Qt::AlignVCenter);
        // A copy for the callback, so the sheet opens for the period the card was built under.
        const Period period = m_period;
        auto* card = new KeyCard(
            inside,
            [self, period, seller] {
                // A click handler cannot await the coroutine, so it is handed over with the log
                // category and a text that says what was being done.
                if (self)
                    fireAndForget(showSellerSheet(self, self->m_watch.container(), period, seller), lcApp(),
                                  QStringLiteral("showing a seller's sheet"));
            },
            QMargins(16, 14, 12, 14), QMargins(),
            seller.sellerName + QStringLiteral(", ") + Money::cup(seller.revenueCup));
        card->setObjectName(QStringLiteral("seller:") + seller.sellerId);
        m_cards << card;
        // A missing profit or share stays as an empty field, so the other fields keep their
        // positions.
        m_shownRows << QStringList{seller.sellerName, sellerCounts(seller), profit.value_or(QString()),
                                   Money::cup(seller.revenueCup), share.value_or(QString())}
                           .join(QLatin1Char('|'));
        m_cardsBox->layout()->addWidget(new FadeSlideIn(card, position++));
    }
    // Recorded only now that the cards match it; the comparison at the top of the next present()
    // relies on that.
    m_shown = *result;
}

} // namespace verallo
