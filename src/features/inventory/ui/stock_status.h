#pragma once

#include "features/inventory/data/stock_figures.h"

#include <QWidget>

namespace verallo {

// A product's stock state as an icon and a word: "Agotado" and "Inventario bajo" in the warning colour,
// "Bien" in the success colour. Colours are read when painting, so a theme switch restyles it.
class StockStatus : public QWidget {
    Q_OBJECT
public:
    explicit StockStatus(StockState state, QWidget* parent = nullptr);

    StockState state() const { return m_state; }
    void setState(StockState state);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StockState m_state;
};

} // namespace verallo
