#pragma once

#include "core/state/state.h"
#include "features/suppliers/data/supplier.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace verallo {

// The supplier list as a screen searches it: the list as it stands, the search typed (kept trimmed) and the
// suppliers that pass it. The suppliers screen and the picker build on it, so both search alike.
class SupplierSearchFlow : public QObject {
    Q_OBJECT
public:
    // What the list part shows.
    enum class Content { Loading, Error, Empty, List };

    explicit SupplierSearchFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    const AsyncValue<QList<Supplier>>& list() const { return m_list; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    // Those who pass the search, in the list's order.
    const QList<Supplier>& visible() const { return m_visible; }
    // Empty: the list has no supplier at all (whatever the search).
    Content content() const;
    // "Sin resultados para "<búsqueda>"".
    QString noMatchText() const;
    bool isAdmin() const { return m_admin; }

signals:
    // The list, the search or the role changed.
    void changed();

private:
    void read();

    ProviderContainer& m_container;
    AsyncValue<QList<Supplier>> m_list = AsyncValue<QList<Supplier>>::loading();
    QString m_search;
    QList<Supplier> m_visible;
    bool m_admin = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
