#pragma once

#include "engine_api.h"

// Registers every native plugin with `engine`, always in the same order.
void RegisterAllPlugins(VrEngineRef engine);
