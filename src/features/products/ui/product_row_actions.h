#pragma once

#include "app/ui/vr_menu.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QAbstractItemView;
class QHelpEvent;
class QKeyEvent;
class QModelIndex;
class QMouseEvent;

namespace verallo {

class ProductsListFlow;

// What a product row does, in either layout of the list. For admins: a click or Enter edits the product;
// the row's actions button, the context-menu key or Shift+F10 open "Editar" / "Eliminar"; Delete asks to
// delete. Sellers' rows do nothing. Hovering the actions button tells "Más acciones de " and the name.
class ProductRowActions : public QObject {
    Q_OBJECT
public:
    // `buttonRect` gives where the actions button of a row is drawn, in viewport coordinates.
    ProductRowActions(QAbstractItemView* view, ProductsListFlow* flow,
                      std::function<QRect(const QModelIndex& index)> buttonRect);

    void edit(int row);
    void remove(int row);
    // Opens the actions menu of `row` at `globalPos` and gives it (it deletes itself once closed).
    VrMenu* openMenu(int row, const QPoint& globalPos);
    // The menu opened last, while it is open.
    VrMenu* openedMenu() const { return m_menu; }
    // Whether the view is being used from the keyboard, so its current row shows where the keyboard is.
    bool showsKeyboardFocus() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onKey(QKeyEvent* event);
    bool onRelease(QMouseEvent* event);
    bool onToolTip(QHelpEvent* event);

    // The view owns this object, so both outlive it.
    QAbstractItemView* m_view;
    QWidget* m_viewport;
    QPointer<ProductsListFlow> m_flow;
    std::function<QRect(const QModelIndex&)> m_buttonRect;
    QPointer<VrMenu> m_menu;
    bool m_pressedOnRow = false;
    bool m_keyboard = false;
};

} // namespace verallo
