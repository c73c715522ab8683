#pragma once

#include "features/orders/data/confirm_flow.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;

namespace verallo {

class KeyButton;
class SoftDialog;
class VrPill;

// "Confirmar venta": the order and its total, a chip per payment method of the shop, "Ya se cobró", what
// confirming does, and "Registrar venta", which reads "Registrando…" while it runs. A missing rate, a
// refusal or a price that moved is told here and the sheet keeps its choices.
class ConfirmSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;

    // `flow` is shared: a confirmation it runs goes on when the sheet closes.
    explicit ConfirmSheet(std::shared_ptr<ConfirmFlow> flow, QWidget* parent = nullptr);

    ConfirmFlow* flow() const { return m_flow.get(); }
    VrPill* methodChip(const QString& code) const;
    QCheckBox* paidSwitch() const { return m_paid; }
    QString paidSubtitle() const;
    KeyButton* goButton() const { return m_go; }

    // What "Registrar venta" does; a price that moved asks first whether to charge today's prices.
    QCoro::Task<> go(bool currentPrices = false);

signals:
    void confirmed();

private:
    void refresh();

    std::shared_ptr<ConfirmFlow> m_flow;
    QWidget* m_methods;
    QStringList m_shownMethods;
    QCheckBox* m_paid;
    QLabel* m_paidSubtitle;
    KeyButton* m_go;
};

// Opens the sheet of `order` over the page of `context`; it closes with true once the sale is registered.
SoftDialog* openConfirmSheet(QWidget* context, ProviderContainer& container, OrderView order);

} // namespace verallo
