/*
 * Lays two buttons over the right end of a search field and keeps the typed text clear of them.
 * Each text change shows or hides the clear button and each resize moves the edge, and both end in
 * place(), which works out positions and margin together. A scan click is only passed on as a
 * signal.
 */
#include "features/sales/ui/sale_search_field.h"

#include "app/ui/icon_button.h"
#include "app/ui/tour_target.h"
#include "features/sales/ui/sale_icons.h"

namespace verallo {

namespace {

constexpr int kIconSize = 20;
constexpr int kButton = 36;

} // namespace

SaleSearchField::SaleSearchField(QWidget* parent)
    : SearchField(QStringLiteral("Buscar por nombre o código"), QStringLiteral("Buscar productos"), kIconSize,
                  {}, parent),
      m_clear(new IconButton(sale_icons::clear, kIconSize, QStringLiteral("Borrar búsqueda"), this)),
      m_scan(new IconButton(sale_icons::scan, kIconSize, QStringLiteral("Escanear código"), this)) {
    // Its own "Borrar búsqueda" sits beside the scan button.
    setClearButtonEnabled(false);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_scan->setObjectName(QStringLiteral("scan"));
    for (IconButton* button : {m_clear, m_scan}) {
        button->setFixedSize(kButton, kButton);
        button->setCursor(Qt::PointingHandCursor);
    }
    m_clear->hide();
    TourTarget::attach(m_scan, QStringLiteral("sale.scan"));
    // Clearing emits textChanged, which hides this button and gives its room back to the text. The
    // focus then returns to the field for the next search.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        clear();
        setFocus(Qt::OtherFocusReason);
    });
    connect(m_scan, &QToolButton::clicked, this, &SaleSearchField::scanRequested);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Visibility is set first because place() reads it to decide how much room to reserve.
        m_clear->setVisible(!text.isEmpty());
        place();
    });
    place();
}

void SaleSearchField::resizeEvent(QResizeEvent* event) {
    SearchField::resizeEvent(event);
    place();
}

// Works leftwards from the right edge. In a field 300 px wide and 48 high both buttons sit at y 6,
// scan at x 260 and clear at 224, and the text margin is 76; without clear it is 40. isHidden() is
// used since it also holds before the field itself is on screen.
void SaleSearchField::place() {
    const int top = (height() - kButton) / 2;
    int right = width() - 4;
    right -= kButton;
    m_scan->move(right, top);
    if (!m_clear->isHidden()) {
        right -= kButton;
        m_clear->move(right, top);
    }
    setTextMargins(0, 0, width() - right, 0);
}

} // namespace verallo
