#pragma once

#include "core/state/state.h"
#include "features/suppliers/data/supplier_detail_flow.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace verallo {

class EmptyState;
class GroupedSection;
class IconButton;
class KeyButton;
class KeyCard;
class Surface;
class TextBlock;
class VeralloLoader;

// The page of one supplier ("/mas/proveedores/<id>"): what the shop owes and has bought, the phone to copy,
// the order message from the restock suggestions and the recent purchases. Administrators record payments,
// edit the supplier and remove it; the server refuses those to anybody else.
class SupplierDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    // `close` leaves the page after a removal; by default the router closes it.
    SupplierDetailScreen(ProviderContainer& container, QString supplierId, std::function<void()> close = {},
                         QWidget* parent = nullptr);

    SupplierDetailFlow* flow() const { return m_flow; }
    TextBlock* title() const { return m_title; }
    IconButton* editButton() const { return m_edit; }
    IconButton* removeButton() const { return m_remove; }
    Surface* summaryCard() const { return m_summary; }
    QStringList summaryLines() const;
    KeyCard* phoneRow() const { return m_phoneRow; }
    KeyButton* payButton() const { return m_pay; }
    KeyButton* orderButton() const { return m_order; }
    EmptyState* purchasesError() const { return m_purchasesError; }
    GroupedSection* purchasesSection() const { return m_purchasesSection; }

    void copyPhone();
    void edit();
    void pay();
    // Builds the order message, then lets the user edit and share it.
    QCoro::Task<> order();
    // Ask, then remove the supplier; the page closes once removed.
    QCoro::Task<> removeSupplier();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuildPurchases();

    SupplierDetailFlow* m_flow;
    std::function<void()> m_close;
    TextBlock* m_title;
    IconButton* m_edit;
    IconButton* m_remove;
    IconButton* m_refresh;
    QStackedWidget* m_pages;
    Surface* m_summary;
    TextBlock* m_owed;
    TextBlock* m_bought;
    TextBlock* m_lastPurchase;
    TextBlock* m_notes;
    KeyCard* m_phoneRow;
    TextBlock* m_phone;
    KeyButton* m_pay;
    KeyButton* m_order;
    EmptyState* m_purchasesError;
    QWidget* m_purchasesLoader;
    QWidget* m_purchasesBox;
    GroupedSection* m_purchasesSection = nullptr;
    std::optional<QList<SupplierPurchase>> m_shownPurchases;
    bool m_ordering = false;
};

// The screen the route table shows for "/mas/proveedores/:id".
QWidget* makeSupplierDetailScreen(ProviderContainer& container, const QString& supplierId);

} // namespace verallo
