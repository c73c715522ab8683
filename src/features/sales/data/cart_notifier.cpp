#include "features/sales/data/cart_notifier.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/logging/log.h"
#include "features/products/data/price_tiers.h"
#include "features/products/data/product_keys.h"
#include "features/sales/data/cart_draft_key.h"

#include <map>

namespace verallo {

namespace {

QCoro::Task<> keep(std::shared_ptr<AppDatabase> db, QString value) {
    try {
        co_await db->setValue(CartDraftKey::name, value);
    } catch (...) {
        // The cart on screen is intact; only the copy for the next start is lost.
        qCWarning(lcDatabase) << "The cart could not be kept:" << errorLogText(std::current_exception());
    }
}

} // namespace

CartNotifier::CartNotifier(std::shared_ptr<AppDatabase> db,
                           std::function<std::optional<QString>()> currentUserId)
    : Notifier(Cart()), m_db(std::move(db)), m_currentUserId(std::move(currentUserId)) {
    // Its first step is a read, so the empty cart is published before anything is taken back.
    fireAndForget(restore(this, liveness(), m_db, m_currentUserId), lcDatabase(),
                  QStringLiteral("taking back the cart"));
}

void CartNotifier::set(Cart cart) {
    setState(cart);
    save(cart);
}

void CartNotifier::save(const Cart& cart) {
    // The writes reach the one database connection in the order of the changes.
    fireAndForget(keep(m_db, keptText(cart)), lcDatabase(), QStringLiteral("keeping the cart"));
}

QString CartNotifier::beginSale(const Cart& sold) {
    m_selling = sold;
    return keptText(state());
}

QString CartNotifier::keptText(const Cart& cart) const {
    return CartDraftKey::write(m_selling ? cart.leftAfter(*m_selling) : cart, m_currentUserId());
}

QCoro::Task<> CartNotifier::restore(CartNotifier* self, AliveToken::Watch alive,
                                    std::shared_ptr<AppDatabase> db,
                                    std::function<std::optional<QString>()> currentUserId) {
    const auto untouched = [&] { return !alive.expired() && self->state().isEmpty(); };
    try {
        const std::optional<QString> kept = co_await db->getValue(CartDraftKey::name);
        if (!kept || kept->isEmpty() || !untouched())
            co_return;
        const CartDraftKey::Draft draft = CartDraftKey::read(*kept);
        if (draft.userId != currentUserId())
            co_return;

        const QList<LocalProduct> mirror = co_await db->select(db->localProducts);
        std::map<QString, Decimal> prices;
        for (const LocalProduct& product : mirror)
            if (product.isActive)
                prices.emplace(product.id, product.priceCup);
        QList<CartLine> lines;
        for (const CartLine& line : draft.lines)
            // An empty mirror has not been filled yet: it cannot tell a deleted product from an unknown one.
            if (mirror.isEmpty() || prices.count(line.productId()))
                lines.append(line);
        if (!untouched() || lines.isEmpty())
            co_return;
        const Cart restored = Cart::fromLines(std::move(lines), draft.orderDiscount);

        const TiersByProduct tiers = parseTiers(co_await db->getValue(kv::tiers.name()));
        if (!untouched())
            co_return;
        // Taken back as it was kept: no save, and no word about prices that moved.
        self->setState(restored.repriced(prices, tiers).cart);
    } catch (...) {
        qCWarning(lcDatabase) << "The kept cart was not taken back:"
                              << errorLogText(std::current_exception());
    }
}

} // namespace verallo
