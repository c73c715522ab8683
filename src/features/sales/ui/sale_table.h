#pragma once

#include "app/ui/vr_table.h"

#include <QAbstractListModel>
#include <QPointer>

#include <vector>

namespace verallo {

class HistoryFlow;

// The shown sales of a history flow as rows of the wide table. Qt::DisplayRole gives the cell texts in
// column order, Qt::AccessibleTextRole "Venta N.º 12", IdRole the sale id and VrTableView::SelectedRole
// whether it is the selected sale. Made again when the shown sales change; when only their contents or the
// selection change the rows stay (and the table keeps its scroll position).
class SaleTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 10;

    explicit SaleTableModel(HistoryFlow* flow, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void follow();

    QPointer<HistoryFlow> m_flow;
    QStringList m_ids;
};

// The wide layout's table: "N.º", "Fecha", "Vendedor", "Art.", "Método", "Estado" and "Total", one 52 px
// row per shown sale, the selected one tinted; a cancelled sale's total struck through. Only the rows on
// screen are drawn. Tapping a row selects its sale.
class SaleTable : public VrTableView {
    Q_OBJECT
public:
    static const std::vector<VrCol>& columns();

    SaleTable(HistoryFlow* flow, QWidget* parent = nullptr);

    SaleTableModel* saleModel() const { return m_model; }

private:
    QPointer<HistoryFlow> m_flow;
    SaleTableModel* m_model;
};

} // namespace verallo
