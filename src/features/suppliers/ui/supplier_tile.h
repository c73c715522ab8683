#pragma once

#include "app/ui/key_card.h"
#include "features/suppliers/data/supplier.h"

#include <functional>

class QLabel;

namespace verallo {

class TextBlock;

// One supplier of the suppliers screen: the name, the last purchase (or the phone, or "Sin compras"), and
// at the end what the shop owes in the warning colour, or a check in the success colour. A tap opens the
// supplier's page.
class SupplierTile : public KeyCard {
    Q_OBJECT
public:
    explicit SupplierTile(std::function<void(const QString& id)> onOpen, QWidget* parent = nullptr);

    void setSupplier(const Supplier& supplier);
    const QString& supplierId() const { return m_id; }
    const SupplierRowTexts& texts() const { return m_texts; }

private:
    std::function<void(const QString&)> m_onOpen;
    QString m_id;
    SupplierRowTexts m_texts;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    TextBlock* m_owed;
    QLabel* m_check;
};

} // namespace verallo
