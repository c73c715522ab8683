#pragma once

#include <QString>

namespace verallo {

class ProviderContainer;

// Opens a place the help, the task picker or what is new leads to: one of the navigation's tabs by switching
// to it (a second copy of a tab's screen stacked above another page would have no way back of its own), any
// other place above the current page, so that going back returns to it.
void openGuidancePlace(ProviderContainer& container, const QString& route);

} // namespace verallo
