#pragma once

#include <QLineEdit>

class QAction;

namespace verallo {

class IconButton;

// The new-sale search: "Buscar por nombre o código" with a search glyph in front, and at its end
// "Borrar búsqueda" (while there is text) and "Escanear código", the guided tour's step "sale.scan". A USB
// barcode scanner types into it like a keyboard and ends with Enter.
class SaleSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SaleSearchField(QWidget* parent = nullptr);

    IconButton* clearButton() const { return m_clear; }
    IconButton* scanButton() const { return m_scan; }

signals:
    void scanRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    QAction* m_icon;
    IconButton* m_clear;
    IconButton* m_scan;
};

} // namespace verallo
