#pragma once

#include "core/json/json.h"
#include "features/shifts/data/shift_lists.h"

#include <QString>

class QWidget;

namespace verallo {

class ProviderContainer;
class SoftDialog;

// "Turno terminado": the server's summary of the shift just closed, until "Listo" or a tap outside.
SoftDialog* showClosedShiftSummary(QWidget* context, ProviderContainer& container, Json summary);

// The summary of one shift of the team under the member's `name` and its time range: "shift_summary" (15 s)
// is asked once when it opens; the loader meanwhile, then the summary (live while the shift is open) or the
// text that it could not be loaded. Nothing without a membership.
SoftDialog* openShiftDetail(QWidget* context, ProviderContainer& container, ShiftEntry shift, QString name);

} // namespace verallo
