#pragma once

#include "app/state/provider_watcher.h"
#include "features/reports/data/period.h"
#include "features/statistics/data/breakdowns.h"
#include "features/statistics/data/seller_sales.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace verallo {

class KeyButton;
class SkeletonFigureCard;
class TextBlock;

// "d 'de' MMM, HH:mm" of a local time: "3 de mar, 14:05".
QString lastSaleText(const QDateTime& at);

// One seller's sheet: the name, the period (and when they last sold), the products they sold in it, and
// "Ver todas sus ventas", which hands over to `onSeeAll`.
class SellerSheet : public QWidget {
    Q_OBJECT
public:
    SellerSheet(ProviderContainer& container, Period period, SellerSales seller,
                std::function<void()> onSeeAll, QWidget* parent = nullptr);

    TextBlock* subtitle() const { return m_subtitle; }
    // The products block: the skeleton while loading, one text on failure or without products, or the rows.
    SkeletonFigureCard* skeleton() const;
    TextBlock* message() const;
    QList<SellerProductRow> shownRows() const { return m_shownRows; }
    KeyButton* seeAllButton() const { return m_seeAll; }

private:
    void refresh();

    ProviderWatcher m_watch;
    Period m_period;
    SellerSales m_seller;
    TextBlock* m_subtitle;
    QWidget* m_products;
    SkeletonFigureCard* m_skeleton;
    TextBlock* m_message;
    QWidget* m_rows;
    QList<SellerProductRow> m_shownRows;
    bool m_rowsShown = false;
    KeyButton* m_seeAll;
};

// Shows the sheet of `seller` for `period` over `context`, at most 80 % of the window high; its button closes
// it and opens that seller's sales of the period above the screen, with a way back.
QCoro::Task<> showSellerSheet(QWidget* context, ProviderContainer& container, Period period,
                              SellerSales seller);

} // namespace verallo
