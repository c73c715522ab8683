#pragma once

#include "core/state/state.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/customer_editor_flow.h"
#include "features/parties/ui/party_editor_card.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace verallo {

class SoftDialog;

// The content of the customer editor: name, phone, credit limit and notes. "Guardar" checks what was typed
// inside the dialog: a refusal or a failed save is said under the fields and everything typed stays; only a
// saved customer closes it, with the customer's id. Leaving with changes ("Cancelar", Escape) asks first.
class CustomerEditorCard : public PartyEditorCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    CustomerEditorCard(SoftDialog& dialog, ProviderContainer& container, std::optional<Customer> customer);
    ~CustomerEditorCard() override;

    QLineEdit* limitField() const { return m_limit; }
    QLabel* limitLabel() const { return m_limitLabel; }

    // The four texts as typed.
    CustomerForm form() const;

protected:
    bool hasChanges() const override;
    QCoro::Task<EditorSaveResult> submit() override;

private:
    std::unique_ptr<CustomerEditorFlow> m_flow;
    QLineEdit* m_limit;
    QLabel* m_limitLabel;
};

// Opens the editor over the page of `context` (a new customer without `customer`) and gives the dialog back
// at once; it closes with the saved customer's id, or with nothing.
SoftDialog* openCustomerEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Customer> customer = std::nullopt);

// The editor as one step: the saved customer's id, or none when the user left without saving.
QCoro::Task<std::optional<QString>> showCustomerEditor(QWidget* context, ProviderContainer& container,
                                                       std::optional<Customer> customer = std::nullopt);

} // namespace verallo
