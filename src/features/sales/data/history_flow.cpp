/*
 * Turns the user's choice of range, dates, seller and search into the rows, totals and texts of a
 * sales history, and runs the actions on one sale. A change of range, dates or seller goes through
 * follow(), which computes the filter and listens to a new history only when that filter differs.
 * Each answer passes through readHistory(), which replaces the rows, and recompute(), which
 * rebuilds the list of shown indices and emits dataChanged. The search skips the first two steps
 * because it works on rows already read. A timer calls follow() again after midnight, since most
 * ranges depend on today's date.
 */
#include "features/sales/data/history_flow.h"

#include "app/errors/friendly_error.h"
#include "app/router/app_routes.h"
#include "core/async/shared_future.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/notifications/share_file.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/printing/data/receipt_pdf.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/data/sales_history_repository.h"
#include "features/sales/data/unsent_sales.h"
#include "features/team/data/member_names.h"

#include <QPointer>

namespace verallo {

namespace {

const QString kShareFailed = QStringLiteral("No se pudo compartir el comprobante.");

// Keeps a pointer to the container, which must outlive the returned function. The router is read
// at each push, and the pushed page's result is not waited for.
HistoryNavigation routerNavigation(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    return {[scope](const QString& location) {
        SharedFuture<std::optional<QVariant>>::start(scope->read(routerProvider)->push(location));
    }};
}

QString rangeLabel(HistoryRange range) {
    switch (range) {
    case HistoryRange::Today:
        return QStringLiteral("Hoy");
    case HistoryRange::Week:
        return QStringLiteral("Esta semana");
    case HistoryRange::Month:
        return QStringLiteral("Este mes");
    case HistoryRange::All:
        return QStringLiteral("Todas");
    case HistoryRange::Custom:
        break;
    }
    return QStringLiteral("Fechas…");
}

// With `only` null every row counts; with an empty vector none does, giving zero totals. For
// example, a standing row of 100, one that does not stand and a standing one without a known total
// give count 2, total 100 and incomplete set.
HistoryFlow::Totals totalsOf(const QList<SaleRow>& rows, const std::vector<int>* only) {
    HistoryFlow::Totals totals;
    const auto add = [&totals](const SaleRow& sale) {
        if (!sale.stands())
            return;
        ++totals.count;
        // Counted as a sale, but no figure stands for it in the sum.
        if (!sale.totalKnown) {
            totals.incomplete = true;
            return;
        }
        totals.total += sale.keptTotal();
    };
    if (only) {
        for (int index : *only)
            add(rows[index]);
    } else {
        for (const SaleRow& sale : rows)
            add(sale);
    }
    return totals;
}

} // namespace

HistoryFlow::HistoryFlow(ProviderContainer& container, std::optional<QString> seller,
                         std::optional<QDate> from, std::optional<QDate> to, HistoryNavigation navigation,
                         QObject* parent)
    : QObject(parent), m_container(container),
      m_navigation(navigation.push ? std::move(navigation) : routerNavigation(container)),
      m_seller(std::move(seller)) {
    // `to` is exclusive here while m_dates includes both ends, so the 3rd to the 10th is kept as
    // the 3rd to the 9th. Equal or reversed dates fail the test and the range stays Week. This
    // must run before follow(), which builds the first filter from these members.
    if (from && to && from->isValid() && to->isValid() && *from < *to) {
        m_dates = std::make_pair(*from, to->addDays(-1));
        m_range = HistoryRange::Custom;
    }
    m_subscriptions.push_back(m_container.listen(membershipProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(
        m_container.listen(memberNamesProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(m_container.listen(unsyncedOpsProvider, [this](const auto&) { readUnsent(); }));
    // The first state is read directly, so it does not depend on a listener firing.
    readContext();
    readUnsent();
    follow();
    scheduleMidnight();
}

HistoryFlow::~HistoryFlow() = default;

QDate HistoryFlow::today() const {
    return appClock().now().toLocalTime().date();
}

HistoryFilter HistoryFlow::filter() const {
    const QDate day = today();
    HistoryFilter filter;
    filter.seller = m_seller;
    switch (m_range) {
    case HistoryRange::Today:
        filter.from = day;
        break;
    case HistoryRange::Week:
        // Qt numbers Monday 1 and Sunday 7, so a Wednesday goes back 2 days and a Sunday 6, both
        // to the Monday of the same week. A Monday stays where it is.
        filter.from = day.addDays(1 - day.dayOfWeek());
        break;
    case HistoryRange::Month:
        filter.from = QDate(day.year(), day.month(), 1);
        break;
    case HistoryRange::All:
        break;
    case HistoryRange::Custom:
        if (m_dates) {
            filter.from = m_dates->first;
            // The filter's end is exclusive: adding the day back makes the last chosen day count
            // whole.
            filter.to = m_dates->second.addDays(1);
        }
        break;
    }
    return filter;
}

// Listens to the history of the current filter, a new one when the filter changed (another range, another
// seller, or another day).
void HistoryFlow::follow() {
    // The isActive() test matters on the first call, when the wanted filter may equal the default
    // m_filter though nothing is being listened to yet. Afterwards equal filters change nothing:
    // on a Monday, going from Today to Week keeps the same start, so the rows and the page reached
    // stay.
    const HistoryFilter wanted = filter();
    if (m_history.isActive() && wanted == m_filter)
        return;
    // Stored before listening because readHistory() looks up the provider by m_filter. The direct
    // read below then replaces the old filter's rows at once, even if the new history is still
    // loading.
    m_filter = wanted;
    m_limit = kPageSize;
    m_history = m_container.listen(salesHistoryProvider(m_filter), [this](const auto&) { readHistory(); });
    readHistory();
}

void HistoryFlow::scheduleMidnight() {
    const QDateTime now = appClock().now().toLocalTime();
    // At 23:59:30 the wait is 30,000 + 1,000 ms. msecsTo measures elapsed time, so days of 23 or
    // 25 hours at a clock change are handled too.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), Qt::LocalTime);
    // A moment past midnight, so that the new day is the one computed.
    const qint64 wait = std::max<qint64>(0, now.msecsTo(midnight)) + 1000;
    // The timer fires once, so the callback arms the next one. Ranges whose start did not move,
    // such as All, pass through follow() without a new read.
    m_midnight = appClock().singleShot(Millis(wait), [this] {
        follow();
        scheduleMidnight();
    });
}

void HistoryFlow::readHistory() {
    const AsyncValue<SalesHistory> value = m_container.read(salesHistoryProvider(m_filter));
    // An error that is being retried does not count as a failure, so content() gives Loading or
    // the kept rows meanwhile.
    m_failed = value.hasError() && !value.isLoading();
    m_errorText = m_failed ? friendlyError(value.error()) : QString();
    if (value.hasValue()) {
        m_loaded = true;
        m_rows = value.valueOrNull()->rows;
        m_savedAt = value.valueOrNull()->savedAt;
        m_unreadable = value.valueOrNull()->unreadable;
        m_capped = value.valueOrNull()->capped;
    } else {
        // Everything from the previous answer is dropped together; otherwise the totals or the
        // offline time of another filter could remain beside an empty list.
        m_loaded = false;
        m_rows.clear();
        m_savedAt.reset();
        m_unreadable = 0;
        m_capped = false;
    }
    // m_shown holds positions in m_rows, so it must be rebuilt after each replacement and before
    // anyone is told of the change.
    recompute();
}

void HistoryFlow::readContext() {
    // The provider's value is itself optional. value_or(nullopt) flattens both levels, so "not
    // loaded" and "loaded without a membership" end alike: not an administrator, with the default
    // name.
    const std::optional<Membership> membership =
        m_container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
    m_admin = membership && membership->isAdmin();
    m_businessName = membership ? membership->name() : QStringLiteral("Verallo");
    m_names = m_container.read(memberNamesProvider).valueOrNull().value_or(std::map<QString, QString>{});
    emit contextChanged();
}

void HistoryFlow::readUnsent() {
    // Those that may still reach the server; a sale taken back or discarded never shows here.
    const UnsentSales sales =
        countUnsentSales(m_container.read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{}));
    const int unsent = sales.waiting + sales.toReview;
    // Only the sum matters: two waiting sales becoming one waiting and one to review is still 2,
    // and nothing is emitted.
    if (unsent == m_unsent)
        return;
    m_unsent = unsent;
    emit dataChanged();
}

// The search is an exact match on the number's text: "12" finds sale 12 but not 120. The selection
// is left alone, as selectedSale() copes with one that is no longer shown.
void HistoryFlow::recompute() {
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_search.isEmpty() || m_rows[i].numberText() == m_search)
            m_shown.push_back(i);
    emit dataChanged();
}

void HistoryFlow::selectRange(HistoryRange range) {
    // Custom is refused because it needs dates, which chooseDates() sets together with the range.
    if (range == HistoryRange::Custom || range == m_range)
        return;
    m_range = range;
    // Emitted before follow(), so its receivers still see the previous rows; dataChanged comes
    // later if the filter really changed.
    emit queryChanged();
    follow();
}

void HistoryFlow::chooseDates(const QDate& first, const QDate& last) {
    if (!first.isValid() || !last.isValid())
        return;
    // Dates picked backwards are swapped, so the 9th and the 3rd become the 3rd to the 9th and the
    // filter never gets a reversed interval from here.
    m_dates = first <= last ? std::make_pair(first, last) : std::make_pair(last, first);
    m_range = HistoryRange::Custom;
    emit queryChanged();
    follow();
}

void HistoryFlow::setSeller(std::optional<QString> seller) {
    if (seller == m_seller)
        return;
    m_seller = std::move(seller);
    emit queryChanged();
    follow();
}

void HistoryFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    // Paging goes back to the first page before recompute() emits, so receivers build the list
    // with the new limit.
    m_limit = kPageSize;
    emit queryChanged();
    recompute();
}

void HistoryFlow::clearFilters() {
    if (m_range == HistoryRange::Week && !m_seller)
        return;
    m_range = HistoryRange::Week;
    m_seller.reset();
    emit queryChanged();
    follow();
}

void HistoryFlow::select(const QString& saleId) {
    if (m_selected == saleId)
        return;
    // The id is kept rather than a position, so the selection survives a new read that moves the
    // rows.
    m_selected = saleId;
    emit queryChanged();
}

HistoryFlow::Content HistoryFlow::content() const {
    // The order matters: an error wins even when older rows are still held. Empty also covers a
    // search that matches none of the loaded rows.
    if (m_failed)
        return Content::Error;
    if (!m_loaded)
        return Content::Loading;
    return m_shown.empty() ? Content::Empty : Content::Rows;
}

std::optional<QString> HistoryFlow::memberName(const QString& userId) const {
    auto found = m_names.find(userId);
    if (found == m_names.end())
        return std::nullopt;
    return found->second;
}

// The pointer leads into m_rows and is valid only until the next readHistory(), so it must not be
// kept across a signal or a suspension.
const SaleRow* HistoryFlow::selectedSale() const {
    if (m_shown.empty())
        return nullptr;
    if (m_selected)
        for (int index : m_shown)
            if (m_rows[index].id == *m_selected)
                return &m_rows[index];
    return &m_rows[m_shown.front()];
}

HistoryFlow::Totals HistoryFlow::shownTotals() const {
    Totals totals = totalsOf(m_rows, &m_shown);
    // An unreadable sale has no row to compare with the search, so it marks the shown totals as
    // incomplete even when the search leaves a single row.
    totals.incomplete = totals.incomplete || m_unreadable > 0;
    totals.capped = m_capped;
    return totals;
}

HistoryFlow::Totals HistoryFlow::rangeTotals() const {
    Totals totals = totalsOf(m_rows, nullptr);
    totals.incomplete = totals.incomplete || m_unreadable > 0;
    totals.capped = m_capped;
    return totals;
}

QString HistoryFlow::totalsCaveat(const Totals& totals) {
    // When both flags are set only the cap is mentioned. The figure is the page size times the
    // number of pages, the most sales a history reads.
    if (totals.capped)
        return QStringLiteral(" · solo las ") +
               Money::amount(Decimal(kSalesHistoryPageSize * kSalesHistoryPages)) +
               QStringLiteral(" más recientes");
    if (totals.incomplete)
        return QStringLiteral(" · incompleto: faltan ventas que no se pudieron leer");
    return {};
}

QList<HistoryFlow::Entry> HistoryFlow::entries() const {
    QList<Entry> entries;
    QString day;
    // The limit counts sales, not headers: 40 sales over three days make 43 entries.
    const int count = std::min<int>(m_limit, shownCount());
    for (int i = 0; i < count; ++i) {
        const QString label = saleDayHeader(shownSale(i).soldAt);
        // A header opens each run of equal labels, so three sales labelled A, A, B give A, 0, 1,
        // B, 2. This relies on the rows being ordered by time; a day split in two would get two
        // headers. The test for the first row gives it a header even if its label is empty.
        if (i == 0 || label != day)
            entries.append(Entry{label, -1});
        day = label;
        entries.append(Entry{QString(), i});
    }
    return entries;
}

bool HistoryFlow::hasMore() const {
    return m_limit < shownCount();
}

void HistoryFlow::showMore() {
    if (!hasMore())
        return;
    // The limit may pass the number of rows: with 50 shown it goes from 40 to 80, and entries()
    // cuts it back to 50.
    m_limit += kPageSize;
    emit dataChanged();
}

QString HistoryFlow::chipLabel(HistoryRange range) const {
    if (range == HistoryRange::Custom && m_range == HistoryRange::Custom && m_dates)
        return m_dates->first.toString(QStringLiteral("dd/MM")) + QStringLiteral("–") +
               m_dates->second.toString(QStringLiteral("dd/MM"));
    return rangeLabel(range);
}

QStringList HistoryFlow::activeLabels() const {
    QStringList labels;
    switch (m_range) {
    // This week is the state clearFilters() returns to, so it is not listed as an active filter.
    case HistoryRange::Week:
        break;
    case HistoryRange::Custom:
        labels << QStringLiteral("Fechas");
        break;
    default:
        labels << rangeLabel(m_range);
        break;
    }
    if (m_seller) {
        const QString name = memberName(*m_seller).value_or(QString());
        // An empty name is treated like an unknown one, so the label is never blank.
        labels << (name.isEmpty() ? QStringLiteral("Vendedor") : name);
    }
    return labels;
}

QString HistoryFlow::sellerChipLabel() const {
    if (!m_seller)
        return QStringLiteral("Vendedor: todos");
    const QString name = memberName(*m_seller).value_or(QString());
    return name.isEmpty() ? QStringLiteral("Vendedor") : name;
}

QString HistoryFlow::emptyText() const {
    // The offline text comes first, even during a search: a sale absent from the saved copy may
    // still exist on the server.
    if (m_savedAt)
        return QStringLiteral("Sin conexión: no hay ventas guardadas para este filtro.");
    if (!m_search.isEmpty())
        return QStringLiteral("No hay ninguna venta N.º ") + m_search + QStringLiteral(" en este período");
    return QStringLiteral(
        "Todavía no hay ventas en estas fechas.\nCada venta que hagas aparecerá aquí. Prueba "
        "con «Todas» para ver más.");
}

void HistoryFlow::refresh() {
    invalidateSalesHistory(m_container);
    // The names are read once for the whole program; when that read failed (first opened offline), only
    // a new one brings the sellers' names back.
    if (m_container.read(memberNamesProvider).hasError())
        m_container.invalidate(memberNamesProvider);
}

void HistoryFlow::openUnsent() {
    m_navigation.push(QStringLiteral("/mas/sincronizacion"));
}

QCoro::Task<QStringList> HistoryFlow::memberIds() {
    ProviderContainer* container = &m_container;
    const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
    if (!membership)
        co_return QStringList{};
    co_return co_await container->read(salesHistoryRepositoryProvider)->memberIds(membership->businessId());
}

QCoro::Task<SaleActionOutcome> HistoryFlow::cancel(SaleRow sale, QString reason) {
    // The container's address is taken before the first suspension and the arguments are copies,
    // so after it the coroutine uses no member of the flow, which may be gone if the screen
    // closes. The container itself must still live.
    ProviderContainer* container = &m_container;
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        // Thrown inside the try so that a missing membership takes the same path to a friendly
        // text as a refused cancellation.
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        co_await container->read(salesHistoryRepositoryProvider)
            ->cancelSale(membership->businessId(), sale.id, reason);
    } catch (...) {
        co_return SaleActionOutcome{false, friendlyError(std::current_exception())};
    }
    // Outside the try because the sale is already cancelled here: afterChange() catches a failed
    // product refresh itself, so that cannot be reported as a failed cancellation.
    co_return SaleActionOutcome{
        true, co_await afterChange(container, saleTitle(sale) + QStringLiteral(" anulada"))};
}

QCoro::Task<QString> HistoryFlow::afterChange(ProviderContainer* container, QString message) {
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        std::shared_ptr<SyncService> sync = container->read(syncServiceProvider);
        if (membership && sync)
            co_await sync->refresh(kProductsRefresh, membership->businessId());
    } catch (...) {
        // The change is made; the mirror catches up at the next sync.
        qCWarning(lcSync) << "Products not refreshed after a change of a sale:"
                          << errorLogText(std::current_exception());
    }
    // Placed after the catch so that the histories are read again whether or not the product
    // refresh worked, or was skipped for lack of a membership or sync service.
    invalidateSalesHistory(*container);
    co_return message;
}

Receipt HistoryFlow::receiptOf(const SaleRow& sale) const {
    return saleReceipt(sale.json, m_businessName);
}

QCoro::Task<SaleActionOutcome> HistoryFlow::shareText(SaleRow sale) {
    try {
        // Building the text is inside the try as well, so a receipt that cannot be made ends in
        // the same message as a failed share.
        const QString text = receiptFromSale(sale.json, m_businessName);
        const TextShareOutcome shared = co_await verallo::shareText(text, saleTitle(sale));
        if (shared == TextShareOutcome::Copied)
            co_return SaleActionOutcome{true, QStringLiteral("Comprobante copiado: pégalo en el chat.")};
        // The default outcome is a success with no message.
        co_return SaleActionOutcome{};
    } catch (...) {
        qCWarning(lcPrinting) << "Receipt text not shared:" << errorLogText(std::current_exception());
        co_return SaleActionOutcome{false, kShareFailed};
    }
}

QCoro::Task<SaleActionOutcome> HistoryFlow::sharePdf(SaleRow sale) {
    try {
        const QByteArray pdf = saleReceiptPdf(sale.json, m_businessName);
        co_await shareFileBytes(pdf,
                                QStringLiteral("comprobante-") + sale.numberText() + QStringLiteral(".pdf"),
                                QStringLiteral("application/pdf"), saleTitle(sale));
        co_return SaleActionOutcome{};
    } catch (const FileNotShared& failed) {
        qCWarning(lcPrinting) << "Receipt PDF not shared:" << errorLogText(std::current_exception());
        co_return SaleActionOutcome{false, kShareFailed + QLatin1Char(' ') + keptFileText(failed)};
    } catch (...) {
        qCWarning(lcPrinting) << "Receipt PDF not shared:" << errorLogText(std::current_exception());
        co_return SaleActionOutcome{false, kShareFailed};
    }
}

} // namespace verallo
