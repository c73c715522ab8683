#pragma once

#include "core/money/pay_method.h"

#include <QWidget>

#include <functional>

class QCheckBox;

namespace verallo {

// A payment method of the catalogue with its switch: the method's icon, its label, the currency it is paid
// in, and on when the shop accepts it. Tapping the row flips the switch too.
class PaymentMethodRow : public QWidget {
    Q_OBJECT
public:
    PaymentMethodRow(const PayMethod& method, std::function<void(bool accepted)> onToggled,
                     QWidget* parent = nullptr);

    const QString& code() const { return m_code; }
    QCheckBox* toggle() const { return m_toggle; }
    bool isAccepted() const;
    // Shows the state without telling it back.
    void setAccepted(bool accepted);
    // Read-only rows still show the state.
    void setEditable(bool editable);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_code;
    QCheckBox* m_toggle;
};

} // namespace verallo
