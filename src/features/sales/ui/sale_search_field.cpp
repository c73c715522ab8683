#include "features/sales/ui/sale_search_field.h"

#include "app/theme/app_colors.h"
#include "app/ui/icon_button.h"
#include "app/ui/tour_target.h"
#include "features/sales/ui/sale_icons.h"

#include <QAction>
#include <QEvent>

namespace verallo {

namespace {

constexpr int kIconSize = 20;
constexpr int kButton = 36;

} // namespace

SaleSearchField::SaleSearchField(QWidget* parent)
    : QLineEdit(parent),
      m_clear(new IconButton(sale_icons::clear, kIconSize, QStringLiteral("Borrar búsqueda"), this)),
      m_scan(new IconButton(sale_icons::scan, kIconSize, QStringLiteral("Escanear código"), this)) {
    setObjectName(QStringLiteral("search"));
    setAccessibleName(QStringLiteral("Buscar productos"));
    setPlaceholderText(QStringLiteral("Buscar por nombre o código"));
    m_icon = addAction(glyphIcon(VrIcons::search, kIconSize, AppColors::secondaryLabel()), LeadingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_scan->setObjectName(QStringLiteral("scan"));
    for (IconButton* button : {m_clear, m_scan}) {
        button->setFixedSize(kButton, kButton);
        button->setCursor(Qt::PointingHandCursor);
    }
    m_clear->hide();
    TourTarget::attach(m_scan, QStringLiteral("sale.scan"));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        clear();
        setFocus(Qt::OtherFocusReason);
    });
    connect(m_scan, &QToolButton::clicked, this, &SaleSearchField::scanRequested);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        place();
    });
    place();
}

void SaleSearchField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    place();
}

void SaleSearchField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_icon->setIcon(glyphIcon(VrIcons::search, kIconSize, AppColors::secondaryLabel()));
}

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
