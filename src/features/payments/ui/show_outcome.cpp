/*
 * Passes a write's outcome on to the message bar, and does nothing without a context widget or a
 * message.
 */
#include "features/payments/ui/show_outcome.h"

#include "app/messages/message_bar.h"
#include "features/payments/data/write_outcome.h"

namespace verallo {

void showOutcome(QWidget* context, const WriteOutcome& outcome) {
    if (!context || outcome.message.isEmpty())
        return;
    showMessage(context, outcome.message, outcome.isError());
}

} // namespace verallo
