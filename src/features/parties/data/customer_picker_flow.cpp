/*
 * Decides what the customer picker shows from the searched book and from two facts fixed at
 * construction: the role and the sale's current customer. Searching itself comes from the base
 * class, whose visible() gives the matches.
 */
#include "features/parties/data/customer_picker_flow.h"

#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

CustomerPickerFlow::CustomerPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                                       QObject* parent)
    : CustomerSearchFlow(container, parent), m_currentId(std::move(currentId)) {
    // Uses only a membership that is already loaded; without one the user is treated as not being
    // an administrator.
    const std::optional<Membership> membership = loadedMembership(container);
    m_admin = membership && membership->isAdmin();
    read();
}

CustomerPickerFlow::Content CustomerPickerFlow::content() const {
    // Loading and Error come from the book itself, so an empty match list counts as Empty only
    // once the book has loaded.
    return book().when(
        [this](const QList<Customer>&) { return visible().isEmpty() ? Content::Empty : Content::List; },
        [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
}

std::optional<QString> CustomerPickerFlow::owedText(const Customer& customer) {
    if (!customer.isOwing())
        return std::nullopt;
    return QStringLiteral("Debe ") + Money::amount(customer.owed()) + QLatin1Char(' ') +
           Money::baseCurrencyLabel();
}

QString CustomerPickerFlow::emptyText() const {
    return pickerMessage(
        m_admin ? QStringLiteral("Aún no hay clientes.\nCuando agregues el primero, aparece aquí.")
                : QStringLiteral("Aún no hay clientes.\nPídele al administrador que lo agregue."));
}

} // namespace verallo
