/*
 * Holds what the user edits in a product's catalogue discount apart from what the server holds,
 * and sends one to replace the other. load() fills both sides from the server; the setters touch
 * the edited side alone and announce it through changed(). save() and remove() both end in go(),
 * which guards against a second request, asks the host about a price below cost, and copies the
 * result into the saved side once the server accepts. The title, expiry and removal rest on the
 * saved discount, while the final price and the field error rest on the typed text.
 */
#include "features/products/ui/product_discount_flow.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/catalog/data/catalog_v2_repository.h"
#include "features/products/data/products_log.h"

#include <QPointer>

namespace verallo {

namespace {

// The local calendar day by the app's clock. Expiry and the pickable range both use it, so they
// turn over together at local midnight.
QDate today() {
    return appClock().now().toLocalTime().date();
}

} // namespace

// The amount text groups thousands with dots, so "1.200,50" becomes "1200,50"; the decimal comma
// stays.
QString discountValueText(const Decimal& value) {
    return Money::amount(value).remove(QLatin1Char('.'));
}

ProductDiscountFlow::ProductDiscountFlow(ProviderContainer& container, QString productId, Decimal normalPrice,
                                         DiscountSectionHost* host, QObject* parent)
    : QObject(parent), m_container(container), m_productId(std::move(productId)),
      m_normalPrice(std::move(normalPrice)), m_host(host) {}

QCoro::Task<> ProductDiscountFlow::load() {
    // The flow can be destroyed while the read is awaited, so no member is touched afterwards
    // until this pointer has been checked.
    QPointer<ProductDiscountFlow> self(this);
    std::optional<ProductDiscount> discount;
    try {
        std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
        discount = co_await repository->loadDiscount(m_productId);
    } catch (...) {
        // The editor starts empty, as for a product without discount.
        qCInfo(lcProducts).noquote() << "catalogue discount not read:"
                                     << errorLogText(std::current_exception());
    }
    if (!self || !discount)
        co_return;
    // All four fields are set before the one signal, so listeners never see the new kind beside
    // the old value.
    m_saved = discount;
    m_kind = discount->kind;
    m_valueText = discountValueText(discount->value);
    m_lastDay = discount->endsOn;
    emit changed();
}

void ProductDiscountFlow::setKind(DiscountKind kind) {
    m_kind = kind;
    emit changed();
}

void ProductDiscountFlow::setValueText(const QString& text) {
    m_valueText = text;
    emit changed();
}

void ProductDiscountFlow::setLastDay(const std::optional<QDate>& day) {
    m_lastDay = day;
    emit changed();
}

void ProductDiscountFlow::setOpen(bool open) {
    m_open = open;
    emit changed();
}

// Computed anew from the text at each call. canSave() and valueError() both rest on it, so the
// button and the field error follow the same rule.
std::optional<Decimal> ProductDiscountFlow::finalPrice() const {
    const std::optional<Decimal> value = Money::tryParseAmount(m_valueText);
    if (!value)
        return std::nullopt;
    return discountedPrice(m_normalPrice, m_kind, *value);
}

// The comparison is strict: a discount whose last day is today still applies, and one without a
// last day never expires. The day being edited plays no part.
bool ProductDiscountFlow::isExpired() const {
    return m_saved && m_saved->endsOn && *m_saved->endsOn < today();
}

QString ProductDiscountFlow::subtitle() const {
    if (!isActive())
        return QStringLiteral("Sin descuento");
    // isActive() has established that m_saved holds a value, so it can be dereferenced from here
    // on.
    if (m_saved->kind == DiscountKind::Percent)
        return QStringLiteral("Activo: -") + Money::amount(m_saved->value) + QStringLiteral(" %");
    return QStringLiteral("Activo: precio ") + Money::amount(m_saved->value);
}

QString ProductDiscountFlow::valueLabel() const {
    return m_kind == DiscountKind::Percent ? QStringLiteral("Descuento (%)")
                                           : QStringLiteral("Precio promocional (CUP)");
}

QString ProductDiscountFlow::valueHint() const {
    if (m_kind == DiscountKind::Percent)
        return QStringLiteral("Ej.: 20");
    // The example is 80 % of the normal price: a product at 1000 suggests 800.
    return QStringLiteral("Ej.: ") + Money::amount(m_normalPrice * Decimal(8) / Decimal(10));
}

std::optional<QString> ProductDiscountFlow::valueError() const {
    // An empty field shows no error, yet it gives no price either, so saving stays off. Text that
    // is no number and a number out of range share the same message.
    if (m_valueText.isEmpty() || finalPrice())
        return std::nullopt;
    return m_kind == DiscountKind::Percent
               ? QStringLiteral("Entre 0,01 y 99,99")
               : QStringLiteral("Debe ser menor que ") + Money::cup(m_normalPrice);
}

QString ProductDiscountFlow::lastDayText() const {
    if (!m_lastDay)
        return QStringLiteral("Sin fecha de fin");
    return QStringLiteral("Hasta el ") + spanishShortDate(*m_lastDay);
}

QString ProductDiscountFlow::lastDayAction() const {
    return m_lastDay ? QStringLiteral("Cambiar") : QStringLiteral("Poner fecha");
}

QString ProductDiscountFlow::expiryWarning() const {
    if (!isExpired())
        return {};
    // isExpired() is true only with a saved discount that has a last day, which makes both
    // dereferences valid.
    return QStringLiteral("Este descuento terminó el ") + spanishShortDate(*m_saved->endsOn) +
           QStringLiteral(" y ya no se aplica.");
}

QDate ProductDiscountFlow::firstPickableDay() const {
    return today();
}

QDate ProductDiscountFlow::lastPickableDay() const {
    return today().addDays(kLastDayRangeDays);
}

QCoro::Task<DiscountOutcome> ProductDiscountFlow::save() {
    if (m_busy)
        co_return DiscountOutcome{};
    // Checks more than canSave() does: the last day is tested too, against the clock at this
    // moment. A refusal is shown as an ordinary message and nothing is sent.
    if (const std::optional<QString> error =
            discountError(m_normalPrice, m_kind, m_valueText, m_lastDay, appClock().now())) {
        m_host->showMessage(*error, false);
        co_return DiscountOutcome{DiscountOutcome::Status::Invalid, *error};
    }
    // Parsing the text again relies on the check above having refused whatever does not parse.
    const ProductDiscount discount{m_kind, *Money::tryParseAmount(m_valueText), m_lastDay};
    co_return co_await go(discount);
}

QCoro::Task<DiscountOutcome> ProductDiscountFlow::remove() {
    if (m_busy || !m_saved)
        co_return DiscountOutcome{};
    co_return co_await go(std::nullopt);
}

// A discount is stored and an empty optional removes the present one. The saved and edited fields
// change only after success, so a failure leaves the user's entry to try again.
QCoro::Task<DiscountOutcome> ProductDiscountFlow::go(std::optional<ProductDiscount> discount) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership || m_busy)
        co_return DiscountOutcome{};
    QPointer<ProductDiscountFlow> self(this);
    setBusy(true);
    // The repository and both ids are kept as locals because the requests may outlive this object.
    std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
    const QString businessId = membership->businessId();
    const QString productId = m_productId;
    std::exception_ptr failure;
    try {
        co_await repository->setDiscount(businessId, productId, discount);
    } catch (...) {
        // C++ forbids co_await inside a catch block, so the exception is kept and the confirmation
        // is awaited after it.
        failure = std::current_exception();
    }
    if (failure && isBelowCost(failure) && self) {
        const bool confirmed = co_await m_host->confirmBelowCost();
        if (confirmed && self) {
            // Cleared before the second attempt, so that its success counts as one. If the user
            // declines, the first failure stays and is reported below.
            failure = nullptr;
            try {
                // The last argument tells the server that the price below cost was confirmed.
                co_await repository->setDiscount(businessId, productId, discount, true);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // Covers both awaits above: past this point the members and the host are used freely.
    if (!self)
        co_return DiscountOutcome{};
    DiscountOutcome outcome;
    if (failure) {
        // A declined below-cost confirmation has the general text; the server's refusals their own.
        outcome = {DiscountOutcome::Status::Failed,
                   isBelowCost(failure) ? friendlyError(failure) : discountServerError(failure)};
        m_host->showMessage(outcome.message, true);
    } else if (discount) {
        m_saved = discount;
        outcome = {DiscountOutcome::Status::Saved,
                   QStringLiteral("Descuento guardado. El catálogo lo muestra en unos 15 segundos.")};
        m_host->showMessage(outcome.message, false);
    } else {
        // The value and day are emptied along with the saved discount; the chosen kind stays.
        m_saved.reset();
        m_valueText.clear();
        m_lastDay.reset();
        outcome = {DiscountOutcome::Status::Removed, QStringLiteral("Descuento quitado")};
        m_host->showMessage(outcome.message, false);
    }
    // Also announces the fields changed above, which emitted nothing themselves, so it has to come
    // after them.
    setBusy(false);
    co_return outcome;
}

void ProductDiscountFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

} // namespace verallo
