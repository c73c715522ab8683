#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "features/sales/data/sale_texts.h"

#include <QWidget>

namespace verallo {

// The badge colour of a sale's state in the current theme: grey for a cancelled sale, warm orange for one
// still to collect, teal for one collected.
ThemeColor saleStatusColor(SaleStatus status);
// The clock for a sale still to collect; none otherwise.
VrIcon saleStatusIcon(SaleStatus status);

// A sale's state as a small badge: "Anulada", "Por cobrar" or "Cobrada". Drawn in the colours of the theme of
// the moment.
class SaleStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit SaleStatusBadge(SaleStatus status = SaleStatus::Collected, QWidget* parent = nullptr);

    SaleStatus status() const { return m_status; }
    void setStatus(SaleStatus status);
    QString label() const { return saleStatusLabel(m_status); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SaleStatus m_status;
};

} // namespace verallo
