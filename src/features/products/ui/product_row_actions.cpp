/*
 * Turns keys and mouse input on a product list into opening, deleting or a menu for one row. Two
 * event filters feed it: focus and keys come from the view, mouse and tooltip events from its
 * viewport. Each handler finds a row and ends in edit, remove or openMenu, where the administrator
 * check and the row range are tested. It also tracks whether the keyboard was used last, which
 * decides if keyboard focus is shown.
 */
#include "features/products/ui/product_row_actions.h"

#include "app/ui/vr_menu.h"
#include "core/async/shared_future.h"
#include "features/products/ui/confirm_delete_product.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/products_list_flow.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace verallo {

// The view is the parent, so this object is destroyed with it. Both filters are needed because an
// item view gets mouse events on its viewport but keys on itself.
ProductRowActions::ProductRowActions(QAbstractItemView* view, ProductsListFlow* flow,
                                     std::function<QRect(const QModelIndex&)> buttonRect)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_flow(flow),
      m_buttonRect(std::move(buttonRect)) {
    view->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

// The range check also handles the -1 that onKey passes when there is no current row.
void ProductRowActions::edit(int row) {
    if (!m_flow || !m_flow->isAdmin() || row < 0 || row >= m_flow->visibleCount())
        return;
    m_flow->openProduct(m_flow->visibleProduct(row).id());
}

void ProductRowActions::remove(int row) {
    if (!m_flow || !m_flow->isAdmin() || row < 0 || row >= m_flow->visibleCount())
        return;
    // Starts the confirmation without waiting for it; the result is not used here.
    SharedFuture<bool>::start(
        confirmAndDeleteProduct(m_view, m_flow->container(), m_flow->visibleProduct(row).id()));
}

// Opens the menu for a row and returns it, or null when nothing may be opened. A menu still open
// from an earlier call is closed first, so two are not left showing.
VrMenu* ProductRowActions::openMenu(int row, const QPoint& globalPos) {
    if (!m_flow || !m_flow->isAdmin() || row < 0 || row >= m_flow->visibleCount())
        return nullptr;
    if (m_menu)
        m_menu->close();
    // The row may move while the menu is open; the product it was opened for is the one acted on.
    const QString id = m_flow->visibleProduct(row).id();
    // The entries run later, when the list or its flow may be gone, so they hold guarded pointers
    // and test them before acting.
    QPointer<ProductsListFlow> flow = m_flow;
    QPointer<QAbstractItemView> view = m_view;
    // A child of the window: the view's own style sheet (a transparent background) must not reach it.
    auto* menu = new VrMenu(m_view->window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Más acciones de ") + m_flow->visibleProduct(row).name());
    menu->addEntry(
        QStringLiteral("Editar"),
        [flow, id] {
            if (flow)
                flow->openProduct(id);
        },
        product_icons::edit);
    menu->addDangerEntry(
        QStringLiteral("Eliminar"),
        [flow, view, id] {
            if (flow && view)
                SharedFuture<bool>::start(confirmAndDeleteProduct(view, flow->container(), id));
        },
        product_icons::remove);
    m_menu = menu;
    menu->popup(globalPos);
    return menu;
}

bool ProductRowActions::eventFilter(QObject* watched, QEvent* event) {
    // Only input reaches the view below: while the view is being destroyed nothing of it is touched.
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && watched == m_view) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Arriving with Tab or Shift+Tab counts as keyboard use; focus gained for another reason,
        // such as a click, clears the mark.
        m_keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::ToolTip)
        return false;
    // onRelease and onToolTip use the flow without testing it, so this check has to come before
    // they are called.
    if (!m_flow)
        return false;
    if (watched == m_view && type == QEvent::KeyPress) {
        m_keyboard = true;
        // The mark may have just changed, and the rows are painted on the viewport, so it needs a
        // repaint even if the key does nothing else.
        m_viewport->update();
        return onKey(static_cast<QKeyEvent*>(event));
    }
    if (watched != m_viewport)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
        m_keyboard = false;
        // Only notes that the press began on a row. Returning false lets the view handle the press
        // as usual, and onRelease does the acting.
        m_pressedOnRow = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid();
        return false;
    case QEvent::MouseButtonRelease:
        return onRelease(static_cast<QMouseEvent*>(event));
    case QEvent::ToolTip:
        return onToolTip(static_cast<QHelpEvent*>(event));
    default:
        return false;
    }
}

bool ProductRowActions::showsKeyboardFocus() const {
    return m_keyboard && m_view->hasFocus();
}

// Returns true when the key is used up. Enter and Delete are used up whenever a row is current,
// even if the user is not an administrator and nothing happens; without a current row they go on
// to the view.
bool ProductRowActions::onKey(QKeyEvent* event) {
    const QModelIndex current = m_view->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edit(row);
        return row >= 0;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // F10 opens the menu only together with Shift, while the Menu key needs no modifier.
        if (event->key() == Qt::Key_F10 && !(event->modifiers() & Qt::ShiftModifier))
            return false;
        if (row < 0)
            return false;
        openMenu(row, m_view->viewport()->mapToGlobal(m_buttonRect(current).center()));
        return true;
    case Qt::Key_Delete:
        remove(row);
        return row >= 0;
    default:
        return false;
    }
}

bool ProductRowActions::onRelease(QMouseEvent* event) {
    const bool pressed = m_pressedOnRow;
    // Cleared before the early exits, so a press counts for one release at most, whatever that
    // release turns out to be.
    m_pressedOnRow = false;
    if (event->button() != Qt::LeftButton || !pressed)
        return false;
    // The event comes from the viewport, so the position, indexAt and the button's rectangle share
    // the same coordinates and can be compared directly.
    const QPoint position = event->position().toPoint();
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid())
        return false;
    m_view->setCurrentIndex(index);
    // For an administrator the button's area opens the menu, and the rest of the row opens the
    // product. For others the whole row goes to edit, which declines.
    if (m_flow->isAdmin() && m_buttonRect(index).contains(position))
        openMenu(index.row(), m_view->viewport()->mapToGlobal(m_buttonRect(index).bottomLeft()));
    else
        edit(index.row());
    return true;
}

bool ProductRowActions::onToolTip(QHelpEvent* event) {
    const QModelIndex index = m_view->indexAt(event->pos());
    if (!index.isValid() || !m_flow->isAdmin() || !m_buttonRect(index).contains(event->pos()))
        return false;
    // Passing the button's rectangle makes Qt hide the tip once the cursor leaves it, so it does
    // not linger over the rest of the row.
    QToolTip::showText(event->globalPos(),
                       QStringLiteral("Más acciones de ") + m_flow->visibleProduct(index.row()).name(),
                       m_view->viewport(), m_buttonRect(index));
    return true;
}

} // namespace verallo
