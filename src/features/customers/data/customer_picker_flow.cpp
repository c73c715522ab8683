/*
 * Supplies the customer picker with the rows to show and the text to use when there are none. The
 * book arrives through a subscription and the search through `setSearch()`; both paths run
 * `filter()` and then emit `changed`, so the visible list is up to date when a listener reads it.
 */
#include "features/customers/data/customer_picker_flow.h"

#include "core/money/money.h"
#include "core/providers.h"
#include "features/customers/data/customers_providers.h"

namespace verallo {

CustomerPickerFlow::CustomerPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_currentId(std::move(currentId)) {
    const auto membership = container.read(membershipProvider).valueOrNull();
    // Three conditions: the membership has loaded, there is one, and it is an administrator's. The
    // membership is not listened to, so one still loading here leaves `m_admin` false for the life
    // of the picker.
    m_admin = membership && *membership && (*membership)->isAdmin();
    m_subscriptions.push_back(container.listen(customersProvider, [this](const auto&) { read(); }));
    read();
}

void CustomerPickerFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Compared after trimming, so typing a space after "ana" neither filters again nor emits.
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    filter();
    emit changed();
}

CustomerPickerFlow::Content CustomerPickerFlow::content() const {
    // Judged on the filtered list: a book of three customers with a search that matches none is
    // Empty, just like an empty book. `emptyText()` tells the two apart by the search.
    return m_book.when(
        [this](const QList<Customer>&) { return m_visible.isEmpty() ? Content::Empty : Content::List; },
        [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
}

std::optional<QString> CustomerPickerFlow::owedText(const Customer& customer) {
    if (!customer.isOwing())
        return std::nullopt;
    return QStringLiteral("Debe ") + Money::amount(customer.owed()) + QLatin1Char(' ') +
           Money::baseCurrencyLabel();
}

QString CustomerPickerFlow::emptyText() const {
    if (content() == Content::Error)
        return QStringLiteral("Aquí hace falta internet.\nConéctate y vuelve a intentar.");
    if (!m_search.isEmpty())
        return QStringLiteral("Sin resultados para \"%1\"").arg(m_search);
    return m_admin ? QStringLiteral("Aún no hay clientes.\nCuando agregues el primero, aparece aquí.")
                   : QStringLiteral("Aún no hay clientes.\nPídele al administrador que lo agregue.");
}

void CustomerPickerFlow::read() {
    m_book = m_container.read(customersProvider);
    filter();
    emit changed();
}

void CustomerPickerFlow::filter() {
    // A book without a value is searched as an empty list, so no rows remain if an error brings
    // none.
    m_visible = customersMatching(m_book.valueOrNull().value_or(QList<Customer>{}), m_search);
}

} // namespace verallo
