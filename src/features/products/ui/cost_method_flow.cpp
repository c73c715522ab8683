/*
 * Reads the business's cost method from the shared providers and saves a new one. It keeps no copy
 * of the method: a change in the membership or method provider is passed on as changed, and
 * listeners read the values again. The only state of its own is the saving flag, which choose
 * raises before its await and lowers after it.
 */
#include "features/products/ui/cost_method_flow.h"

#include "app/errors/friendly_error.h"
#include "core/providers.h"
#include "features/products/data/products_providers.h"

#include <QPointer>

namespace verallo {

// Built once and then shared. CostMethodScreen pairs its cards with this list by index, so the
// order must stay fixed while the program runs. The example adds up: (10 × 1 500 + 10 × 1 600) /
// 20 = 1 550.
const QList<CostMethodOption>& costMethodOptions() {
    static const QList<CostMethodOption> options{
        {QStringLiteral("average"), QStringLiteral("Promedio (recomendado)"),
         QStringLiteral("Mezcla lo que te queda con lo nuevo. Si compras 10 a 1 500 y luego 10 a 1 600, tu "
                        "costo es 1 550.")},
        {QStringLiteral("last"), QStringLiteral("Último precio pagado"),
         QStringLiteral("Tu costo pasa a ser lo que pagaste la última vez. Con el ejemplo de arriba, sería "
                        "1 600.")}};
    return options;
}

CostMethodFlow::CostMethodFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    const auto changedLater = [this](const auto&) { emit changed(); };
    m_subscriptions.push_back(m_container.listen(membershipProvider, changedLater));
    m_subscriptions.push_back(m_container.listen(costMethodProvider, changedLater));
}

bool CostMethodFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->role() == QLatin1String("admin");
}

QString CostMethodFlow::method() const {
    const AsyncValue<QString> value = m_container.read(costMethodProvider);
    return value.valueOrNull().value_or(QStringLiteral("average"));
}

bool CostMethodFlow::canChoose(const QString& method) const {
    return !m_saving && method != this->method();
}

QCoro::Task<WriteOutcome> CostMethodFlow::choose(QString method) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership || m_saving)
        co_return WriteOutcome{};
    // The flow may be destroyed during the await, so its members are touched afterwards only
    // through this check. The outcome is a local and is returned either way.
    QPointer<CostMethodFlow> self(this);
    m_saving = true;
    emit changed();
    WriteOutcome outcome{WriteOutcome::Kind::Done,
                         QStringLiteral("Guardado. Se aplica desde la próxima compra.")};
    try {
        co_await changeCostMethod(m_container, membership->businessId(), method);
    } catch (...) {
        outcome = WriteOutcome{WriteOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    if (self) {
        m_saving = false;
        emit changed();
    }
    co_return outcome;
}

} // namespace verallo
