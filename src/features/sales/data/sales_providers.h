#pragma once

#include "core/state/state.h"
#include "features/sales/data/cart_notifier.h"
#include "features/sales/data/sales_repository.h"

#include <memory>

namespace verallo {

// The cart of the whole application. Never disposed while the program runs, so leaving the new-sale screen
// keeps it; the root invalidates it when the user changes, which starts an empty cart and takes back the one
// kept for the new user.
extern const NotifierProvider<CartNotifier> cartProvider;

// Rebuilt when the database or the sync service changes.
extern const Provider<std::shared_ptr<SalesRepository>> salesRepositoryProvider;

} // namespace verallo
