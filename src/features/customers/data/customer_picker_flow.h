#pragma once

#include "core/state/state.h"
#include "features/customers/data/customer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The choice made in the customer picker: a customer (tapped or just created), or, with no id, the removal
// of the sale's customer.
struct PickedCustomer {
    std::optional<QString> id;

    bool operator==(const PickedCustomer& other) const = default;
};

// The customer picker without its sheet: the search, the customers that pass it, and what the sheet offers
// for the role it was opened with and the sale's current customer.
class CustomerPickerFlow : public QObject {
    Q_OBJECT
public:
    enum class Content { Loading, Error, Empty, List };

    // The role is taken once, now: only an administrator may create customers from the sheet.
    CustomerPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                       QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    bool canCreate() const { return m_admin; }
    // "Quitar cliente de esta venta" is offered only for a sale that has a customer.
    bool offersRemoval() const { return m_currentId.has_value(); }
    const std::optional<QString>& currentId() const { return m_currentId; }
    bool isCurrent(const Customer& customer) const { return m_currentId == customer.id(); }

    const QString& search() const { return m_search; }
    void setSearch(const QString& text);

    Content content() const;
    const QList<Customer>& visible() const { return m_visible; }
    // "Debe <importe> <moneda base>" for a customer who owes; none otherwise.
    static std::optional<QString> owedText(const Customer& customer);
    // With nobody to show: "Sin resultados para "<búsqueda>"" for a search, else the empty book's text.
    QString emptyText() const;

signals:
    void changed();

private:
    void read();
    void filter();

    ProviderContainer& m_container;
    std::optional<QString> m_currentId;
    bool m_admin = false;
    QString m_search;
    AsyncValue<QList<Customer>> m_book = AsyncValue<QList<Customer>>::loading();
    QList<Customer> m_visible;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
