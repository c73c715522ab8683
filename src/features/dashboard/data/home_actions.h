#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/vr_icons.h"
#include "core/database/records.h"
#include "features/products/data/product.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

// Where the dashboard's taps lead: a page above it (the task ends when that page closes), or a branch of the
// shell.
struct HomeNavigation {
    std::function<QCoro::Task<>(QString location)> push;
    std::function<void(QString location)> go;
};

// What the dashboard counts on every change of the lists it watches.
struct DashboardCounters {
    // This user's operations of the business waiting to be sent (pending or being sent).
    int unsent = 0;
    // Those the server refused for now and the user must look at.
    int conflicts = 0;
    // Active products with nothing left once the unsent sales take theirs.
    int outOfStock = 0;
    // Active products running low (Product::isLow).
    int low = 0;
    // Catalogue orders waiting for the administrator (0 for a seller).
    int pendingOrders = 0;

    bool operator==(const DashboardCounters& other) const = default;
};

// Failed operations count for nothing here: the sync screen shows them.
DashboardCounters dashboardCounters(const QList<OutboxOp>& unsynced, const QList<Product>& products,
                                    int pendingOrders);

// The header's badge: "N sin enviar" while something waits to be sent, else "N por revisar" while something
// is in conflict; none when neither.
std::optional<QString> outboxBadgeText(const DashboardCounters& counters);

// The quick actions of the day.
enum class HomeAction { CloseShift, AddExpense, ReceiveGoods, Receivables };

struct QuickAction {
    HomeAction action;
    VrIcon icon;
    QString label;

    bool operator==(const QuickAction& other) const = default;
};

// "Cerrar caja" and "Por cobrar" for everybody; "Anotar gasto" and "Me llegó mercancía" for an administrator,
// and for a seller whom the shop lets take money out of the till or receive goods. In that order.
QList<QuickAction> quickActions(bool admin, bool sellersCanWithdraw, bool sellersCanReceive);

// The page an action opens above the dashboard; empty for "Anotar gasto", which first asks for the shift.
QString quickActionLocation(HomeAction action);

// Where "Anotar gasto" leads: the cash-out sheet of the open shift, or a page to push.
struct ExpenseStep {
    bool cashOut = false;
    QString location;

    bool operator==(const ExpenseStep& other) const = default;
};
// With an open shift the expense is money taken out of its till; without one an administrator records it on
// the profit tab and a seller opens a shift first.
ExpenseStep expenseStep(bool admin, bool hasOpenShift);

// One line of "Para atender ahora".
struct AttentionTile {
    enum class Kind { Orders, Conflicts, Stock };
    Kind kind;
    VrIcon icon;
    ThemeColor::Role tint;
    ThemeColor::Role background;
    QString title;
    QString subtitle;
    QString location;
    // Goes to the location's branch of the shell instead of pushing it.
    bool switchesBranch = false;

    bool operator==(const AttentionTile& other) const = default;
};

// The tiles of what needs doing now, in order: catalogue orders to confirm, operations in conflict, products
// out or low; each only when its count is above 0.
QList<AttentionTile> attentionTiles(const DashboardCounters& counters);

// The icons the stock figures share with the stock tile.
inline constexpr VrIcon kOutOfStockIcon{0xE070};
inline constexpr VrIcon kLowStockIcon{0xE08F};

} // namespace verallo
