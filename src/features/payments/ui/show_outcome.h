#pragma once

class QWidget;

namespace verallo {

struct WriteOutcome;

// Tells the user how a write ended, in a message bar of the page of `context`: a refusal or a failure in the
// error bar, which stays until closed; anything else with a message in the timed bar.
void showOutcome(QWidget* context, const WriteOutcome& outcome);

} // namespace verallo
