/*
 * Looks up the barcode in the form's field and keeps the outcome for the card to show. The last
 * code asked about does two jobs: it stops the same code from being asked twice in a row, and it
 * tells a waiting lookup whether a newer one has overtaken it.
 */
#include "features/products/ui/barcode_lookup_flow.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/products_log.h"
#include "features/products/data/products_providers.h"

#include <QPointer>
#include <QRegularExpression>

namespace verallo {

BarcodeLookupFlow::BarcodeLookupFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> BarcodeLookupFlow::lookup(QString code, std::function<QString()> codeInField) {
    static const QRegularExpression barcode(QStringLiteral("^[0-9]{8,14}$"));
    code = code.trimmed();
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership || !membership->isAdmin() || code == m_lastCode || !barcode.match(code).hasMatch())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_container.read(productRepositoryProvider);
    // The flow can be destroyed during the wait, so no member may be touched afterwards until this
    // pointer has been checked.
    QPointer<BarcodeLookupFlow> self(this);
    m_lastCode = code;
    m_running = true;
    m_hit.reset();
    m_notFound = false;
    emit changed();
    std::optional<BarcodeHit> answer;
    bool failed = false;
    try {
        answer = co_await repository->lookupBarcode(membership->businessId(), code);
    } catch (...) {
        failed = true;
        qCInfo(lcProducts, "barcode lookup failed: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self)
        co_return;
    // Only a newer lookup may replace what the card shows; an answer for a code no longer in the field is
    // dropped, and the card stops saying it is searching.
    if (m_lastCode != code)
        co_return;
    m_running = false;
    if (codeInField().trimmed() == code) {
        m_hit = answer;
        // A failed lookup is not reported as "not found": the card then has neither a hit nor that
        // notice.
        m_notFound = !failed && !answer;
    }
    emit changed();
}

std::optional<BarcodeHit> BarcodeLookupFlow::take() {
    // The last code stays set, so taking the hit does not let the same code be asked about again.
    return std::exchange(m_hit, std::nullopt);
}

} // namespace verallo
