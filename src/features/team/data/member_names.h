#pragma once

#include "core/state/state.h"

#include <QString>

#include <map>

namespace verallo {

// Member user id -> full name ("" for a profile without one), from the profiles the server lets the user
// see. Read once and kept; read again when the user changes or it is invalidated.
extern const FutureProvider<std::map<QString, QString>> memberNamesProvider;

} // namespace verallo
