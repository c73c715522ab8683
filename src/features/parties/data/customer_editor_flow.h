#pragma once

#include "core/backend/repeat_safe_write.h"
#include "core/state/state.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/customer_repository.h"
#include "features/parties/data/party_editor_flow.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace verallo {

// The four texts of the customer editor, as typed.
struct CustomerForm {
    QString name;
    QString phone;
    QString limit;
    QString notes;

    bool operator==(const CustomerForm& other) const = default;
};

// How a save of the editor ended; once saved, `customerId` is the customer's id.
struct CustomerSaveOutcome : PartySaveOutcome {
    QString customerId;
};

// The customer editor without its dialog: the texts it starts from (the limit written as an amount), whether
// what was typed differs from them, the check of what was typed and the save.
class CustomerEditorFlow : public PartyEditorFlowOf<Customer, CustomerForm> {
public:
    static inline const QString kInvalid =
        QStringLiteral("Escribe un nombre (al menos 2 letras) y un límite válido.");

    // For a new customer without `customer`.
    CustomerEditorFlow(ProviderContainer& container, std::optional<Customer> customer);

    // "Nuevo cliente" or "Editar cliente".
    QString title() const;
    // "Límite de crédito en <moneda base> (opcional)".
    static QString limitLabel();
    // What would be saved, or the message that refuses it: a trimmed name of at least 2 characters, and a
    // limit that is empty or an amount not below zero.
    std::variant<CustomerInput, QString> check(const CustomerForm& form) const;

    // Checks, then saves for the current business; invalidates the customer book once saved. A new
    // customer whose answer was lost is looked for in the book before it is believed lost, and before a
    // later press sends it again.
    QCoro::Task<CustomerSaveOutcome> save(CustomerForm form);

private:
    RepeatSafeWrite<std::pair<QString, CustomerInput>> m_create;
};

} // namespace verallo
