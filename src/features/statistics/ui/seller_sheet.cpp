/*
 * Shows what one seller sold in a period, in a sheet at the bottom of the window, and leads on to
 * that seller's full sales. showSellerSheet opens the dialog and waits for it to close; the
 * sheet's button only sets a shared flag and pops the dialog, and the coroutine then reads the
 * flag to decide whether to open the history page. Inside the sheet, refresh() runs once at the
 * end of the constructor and again whenever the watcher reports a change, and switches the
 * products block between skeleton, message and rows.
 */
#include "features/statistics/ui/seller_sheet.h"

#include "app/theme/theme.h"
#include "app/ui/hub_page.h"
#include "app/ui/key_button.h"
#include "app/ui/sheet_card.h"
#include "app/ui/skeleton.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/reports/ui/figure_row.h"
#include "features/sales/ui/history_screen.h"

#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kReceipt{0xE074};
constexpr qreal kMostOfTheWindow = 0.8;

const QString kFailed = QStringLiteral("No pude cargar. Revisa la conexión y lo intentamos de nuevo.");
const QString kNothing = QStringLiteral("Sin productos en este período.");

QWidget* productRow(const SellerProductRow& row) {
    const AppTextTheme text = appTextTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("sellerProduct"));
    fillFigureRow(box, {.title = row.name,
                        .titleStyle = text.bodyMedium,
                        .titleLines = 2,
                        .detail = row.units,
                        .amount = row.amount,
                        .amountStyle = withWeight(text.bodyMedium, 600),
                        .margins = QMargins(0, 6, 0, 6)});
    return box;
}

// The seller's sales of the period over the screen, with a bar whose arrow closes it.
QCoro::Task<> showSellerHistory(QWidget* context, ProviderContainer& container, Period period,
                                SellerSales seller) {
    // The builder lambda copies this pointer, since copying a captured reference would copy the
    // container; the container has to outlive the dialog.
    ProviderContainer* scope = &container;
    SoftDialog* dialog = openSoftDialog(context, [scope, period, seller](SoftDialog& host) -> QWidget* {
        // The arrow's callback is kept by the page, so it checks that the dialog still exists
        // before popping it.
        QPointer<SoftDialog> page(&host);
        auto* box = new HubPage(*scope, {.title = seller.sellerName, .onBack = [page] {
                                             if (page)
                                                 page->pop();
                                         }});
        box->setAutoFillBackground(true);
        box->addBody(new HistoryScreen(*scope, seller.sellerId, period.start(), period.end()));
        return box;
    });
    dialog->setPlacement(SoftDialog::Placement::Fill);
    co_await dialog->result();
}

} // namespace

QString lastSaleText(const QDateTime& at) {
    // The conversion comes before the day is read, because the date can differ: 02:30 UTC on the
    // 4th is 21:30 on the 3rd in a zone five hours behind.
    const QDateTime local = at.toLocalTime();
    return QString::number(local.date().day()) + QStringLiteral(" de ") +
           spanishShortMonthName(local.date().month()) + QStringLiteral(", ") +
           local.time().toString(QStringLiteral("HH:mm"));
}

// m_watch is initialised before m_period and m_seller, which its callback reads, so the first
// refresh() is left to the last line of the constructor.
SellerSheet::SellerSheet(ProviderContainer& container, Period period, SellerSales seller,
                         std::function<void()> onSeeAll, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_period(period),
      m_seller(std::move(seller)) {
    setObjectName(QStringLiteral("sellerSheet"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new TextBlock(m_seller.sellerName, text.titleLarge, 2));
    QString subtitle = m_period.label();
    if (m_seller.lastSaleAt)
        subtitle += QStringLiteral(" · última venta ") + lastSaleText(*m_seller.lastSaleAt);
    m_subtitle = new TextBlock(subtitle, withSecondaryColor(text.bodySmall));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(m_subtitle);
    column->addWidget(
        new TextBlock(QStringLiteral("Productos que vendió"), withWeight(text.bodyMedium, 700)));

    // The skeleton, the message and the rows share this block from the start; refresh() only
    // changes which of them is visible.
    m_products = new QWidget;
    auto* products = new QVBoxLayout(m_products);
    products->setContentsMargins(0, 0, 0, 0);
    products->setSpacing(0);
    m_skeleton = new SkeletonFigureCard(2);
    products->addWidget(m_skeleton);
    m_message = new TextBlock(QString(), withSecondaryColor(text.bodyMedium));
    m_message->setObjectName(QStringLiteral("productsMessage"));
    products->addWidget(m_message);
    m_rows = new QWidget;
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    products->addWidget(m_rows);
    column->addWidget(m_products);

    m_seeAll = new KeyButton({.label = QStringLiteral("Ver todas sus ventas"),
                              .onPressed = std::move(onSeeAll),
                              .icon = kReceipt,
                              .expand = true});
    m_seeAll->setObjectName(QStringLiteral("seeAll"));
    m_seeAll->setMinimumHeight(48);
    column->addSpacing(4);
    column->addWidget(m_seeAll);
    refresh();
}

// isHidden() reads the widget's own flag, not its parents', so the answer holds even before the
// sheet is on screen.
SkeletonFigureCard* SellerSheet::skeleton() const {
    return m_skeleton->isHidden() ? nullptr : m_skeleton;
}

TextBlock* SellerSheet::message() const {
    return m_message->isHidden() ? nullptr : m_message;
}

void SellerSheet::refresh() {
    const AsyncValue<std::vector<Json>> read =
        m_watch.watch(sellerProductsProvider({m_period, m_seller.sellerId}));
    // Loading means neither a value nor an error, so a read that still carries its earlier value
    // does not bring the skeleton back.
    const bool loading = !read.hasError() && !read.hasValue();
    QList<SellerProductRow> rows;
    bool failed = read.hasError();
    if (!failed && read.valueOrNull()) {
        // An exception while the rows are built is turned into the failure message here, so it
        // does not leave the watcher's callback.
        try {
            rows = sellerProductRows(*read.valueOrNull(), Money::baseCurrencyLabel());
        } catch (const std::exception&) {
            // The sheet says the products did not read; the log says why.
            qCWarning(lcApp).noquote()
                << "a seller's products unreadable:" << errorLogText(std::current_exception());
            failed = true;
        }
    }
    m_skeleton->setVisible(loading);
    m_message->setVisible(!loading && (failed || rows.isEmpty()));
    m_message->setText(failed ? kFailed : kNothing);
    m_rows->setVisible(!loading && !failed && !rows.isEmpty());
    // Rows equal to those shown are not rebuilt. m_rowsShown tells a first empty result from no
    // result yet: both leave m_shownRows empty, but the first one still has to reach
    // fitSheetAround().
    if (loading || failed || (m_rowsShown && rows == m_shownRows))
        return;
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget is hidden at once because deleteLater() only acts when control returns to the
    // event loop.
    while (QLayoutItem* item = m_rows->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const SellerProductRow& row : rows)
        m_rows->layout()->addWidget(productRow(row));
    m_shownRows = rows;
    m_rowsShown = true;
    // The sheet's height depends on the number of rows, so it is fitted after they are in place.
    fitSheetAround(this);
}

QCoro::Task<> showSellerSheet(QWidget* context, ProviderContainer& container, Period period,
                              SellerSales seller) {
    // The dialog may stay open for long, and the widget below it can be destroyed meanwhile; the
    // history is opened only if it is still there.
    QPointer<QWidget> shown(context);
    ProviderContainer* scope = &container;
    // Shared between the button's callback and this coroutine, so the flag lives as long as either
    // needs it.
    auto seeAll = std::make_shared<bool>(false);
    const QWidget* host = dialogHostFor(context);
    // A host 900 high allows a sheet of 720; without a host, 0 stands for no limit.
    const int tallest = host ? int(host->height() * kMostOfTheWindow) : 0;
    SoftDialog* dialog =
        openSoftDialog(context, [scope, period, seller, seeAll, tallest](SoftDialog& opened) -> QWidget* {
            QPointer<SoftDialog> guarded(&opened);
            auto* sheet = new SellerSheet(*scope, period, seller, [guarded, seeAll] {
                // A press while the dialog is already closing changes nothing, so the sheet is
                // popped only once.
                if (!guarded || guarded->isClosing())
                    return;
                *seeAll = true;
                guarded->pop();
            });
            QWidget* card = sheetCard([sheet](QVBoxLayout* column) { column->addWidget(sheet); }, 480);
            if (tallest > 0)
                card->setMaximumHeight(tallest);
            return card;
        });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    co_await dialog->result();
    // The history opens after the sheet's result has arrived, so the two dialogs do not stack.
    if (*seeAll && shown)
        co_await showSellerHistory(shown, *scope, period, seller);
}

} // namespace verallo
