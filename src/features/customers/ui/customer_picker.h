#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"
#include "core/state/state.h"
#include "features/customers/data/customer_picker_flow.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace verallo {

class HubSearchField;
class PickerRow;
class TextBlock;
class SoftDialog;
class VeralloLoader;

// The customer picker's sheet: a search, "Nuevo cliente" for administrators, "Quitar cliente de esta venta"
// when the sale has a customer, and the book with what each customer owes and a check on the sale's
// customer. A choice closes it with a PickedCustomer (as a QVariantMap: "id" or nothing for the removal).
class CustomerPickerSheet : public QWidget {
    Q_OBJECT
public:
    // The part of the page's height the sheet takes.
    static constexpr qreal kHeightShare = 0.65;

    CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                        std::optional<QString> currentId, int height);

    CustomerPickerFlow* flow() const { return m_flow; }
    HubSearchField* searchField() const { return m_search; }
    PickerRow* newCustomerRow() const { return m_new; }
    PickerRow* removeRow() const { return m_remove; }
    QList<PickerRow*> customerRows() const;
    QLabel* messageLabel() const { return m_message; }

    // Closes the sheet with the choice.
    void choose(const PickedCustomer& picked);
    void createCustomer();

private:
    void refresh();
    QCoro::Task<> createFlow();

    SoftDialog& m_dialog;
    QPointer<QWidget> m_opener;
    CustomerPickerFlow* m_flow;
    HubSearchField* m_search;
    PickerRow* m_new = nullptr;
    PickerRow* m_remove = nullptr;
    VeralloLoader* m_loader;
    QLabel* m_message;
    QWidget* m_rowsBox;
    QWidget* m_rowsScroll;
    QList<PickerRow*> m_rows;
    bool m_creating = false;
};

// A row of the picker: an optional glyph, the title, a small line under it and a check at the end. A click,
// Enter or Space runs its action.
class PickerRow : public FoldHeader {
    Q_OBJECT
public:
    explicit PickerRow(std::function<void()> onTap, QWidget* parent = nullptr);

    void set(VrIcon icon, const QString& title, const QString& subtitle, bool checked);
    QString title() const;
    QString subtitle() const;
    bool isChecked() const { return m_checked; }

    // A row chooses; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

private:
    QLabel* m_icon;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QLabel* m_check;
    bool m_checked = false;
};

// Opens the picker over the page of `context` for a sale whose customer is `currentId` (none without one).
// Gives the choice, or nothing when the sheet was closed without one.
QCoro::Task<std::optional<PickedCustomer>> pickCustomer(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId);
// The same, giving the sheet's dialog at once (tests).
SoftDialog* openCustomerPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId);
// The choice a closed picker dialog carries.
std::optional<PickedCustomer> pickedFrom(const QVariant& result);

} // namespace verallo
