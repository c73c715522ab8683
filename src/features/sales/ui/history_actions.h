#pragma once

#include "features/sales/data/sale_row.h"
#include "features/sales/ui/sale_action_bar.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace verallo {

class HistoryFlow;

// What the history's buttons do, for both of its layouts. Each action runs by itself, tells how it ended in
// a message bar of the page that holds `page` (errors in an error bar), and ends quietly once the page is
// gone.
class HistoryActions : public QObject {
    Q_OBJECT
public:
    HistoryActions(HistoryFlow* flow, QWidget* page);

    // Callbacks for the sale tiles and the detail, which start the actions below.
    SaleCallbacks callbacks();

    // "Como texto" or "Como PDF", then the share sheet.
    QCoro::Task<> share(SaleRow sale);
    // The receipt on the device's printer.
    QCoro::Task<> print(SaleRow sale);
    // The return sheet; once a return is recorded the products and the history are read again.
    QCoro::Task<> returnSale(SaleRow sale);
    // The cancellation dialog, then the cancellation.
    QCoro::Task<> cancel(SaleRow sale);
    // The members of the business to filter by (administrators). When they cannot be read nothing opens.
    QCoro::Task<> pickSeller();
    // The dates of the custom range, from 1 January 2024 to today.
    QCoro::Task<> pickRange();

private:
    QPointer<HistoryFlow> m_flow;
    QPointer<QWidget> m_page;
};

} // namespace verallo
