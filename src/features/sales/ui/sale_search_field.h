#pragma once

#include "app/ui/search_field.h"

namespace verallo {

class IconButton;

// The new-sale search: the kit's search field for "Buscar por nombre o código", with at its end
// "Borrar búsqueda" (while there is text) and "Escanear código", the guided tour's step "sale.scan". A USB
// barcode scanner types into it like a keyboard and ends with Enter.
class SaleSearchField : public SearchField {
    Q_OBJECT
public:
    explicit SaleSearchField(QWidget* parent = nullptr);

    IconButton* clearButton() const { return m_clear; }
    IconButton* scanButton() const { return m_scan; }

signals:
    void scanRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    IconButton* m_clear;
    IconButton* m_scan;
};

} // namespace verallo
