#pragma once

#include "core/state/state.h"
#include "features/printing/data/receipt.h"

#include <QCoroTask>

class QWidget;

namespace verallo {

struct PrintOutcome;

// The one entry the screens print through: prints `receipt` on the current printer and, when that fails,
// tells why in a message bar of the page that holds `context`: for 4 s, or, with the action "Usar sistema"
// (offered unless the system printer was the one that failed), until the user acts. Does nothing when
// `context` is gone; never raises.
QCoro::Task<> printReceipt(QWidget* context, ProviderContainer& container, Receipt receipt);

// The message bar of a print that ended as `outcome`; nothing when it printed.
void showPrintOutcome(QWidget* context, ProviderContainer& container, const PrintOutcome& outcome,
                      const Receipt& receipt);

} // namespace verallo
