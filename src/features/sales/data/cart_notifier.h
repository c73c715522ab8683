#pragma once

#include "core/async/alive_token.h"
#include "core/state/notifier.h"
#include "features/sales/domain/cart.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The application's one cart. Every change is kept under "cart:v1" (without waiting for the write); a new
// notifier starts empty and then takes back the kept cart when it belongs to the signed-in user, dropping
// the products the local mirror no longer sells and re-pricing the rest. The kept cart never replaces one the
// user has begun meanwhile.
class CartNotifier : public Notifier<Cart> {
public:
    // `currentUserId` gives the signed-in user at the moment it is asked.
    CartNotifier(std::shared_ptr<AppDatabase> db, std::function<std::optional<QString>()> currentUserId);

    // Makes `cart` the current one and starts keeping it.
    void set(Cart cart);
    void clear() { set(Cart()); }

    // From now until endSale(), the kept copy leaves out what `sold` (an earlier state of the cart) holds:
    // that sale is queued, and a crash while it is sent must not bring its lines back to be sold again.
    // Gives the text to keep at once, for the transaction that queues the sale.
    QString beginSale(const Cart& sold);
    // The copy holds the whole cart again from the next change.
    void endSale() { m_selling.reset(); }

private:
    void save(const Cart& cart);
    QString keptText(const Cart& cart) const;
    static QCoro::Task<> restore(CartNotifier* self, AliveToken::Watch alive, std::shared_ptr<AppDatabase> db,
                                 std::function<std::optional<QString>()> currentUserId);

    std::shared_ptr<AppDatabase> m_db;
    std::function<std::optional<QString>()> m_currentUserId;
    std::optional<Cart> m_selling;
};

} // namespace verallo
