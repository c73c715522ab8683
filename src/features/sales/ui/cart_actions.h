#pragma once

#include <functional>

namespace verallo {

class NewSaleController;
struct NewSaleOutcome;

// What the cart side of the new-sale screen may do: the screen's controller for the cart and its stock
// rules, how the screen shows an action's outcome, and its charge action (the checkout, or the shift screen
// while the shift gate blocks selling).
struct CartActions {
    NewSaleController* controller = nullptr;
    std::function<void(const NewSaleOutcome&)> present;
    std::function<void()> openCheckout;
    std::function<void()> openShift;
    // The charge buttons shake each time this count changes.
    std::function<int()> shakeTick;
};

} // namespace verallo
