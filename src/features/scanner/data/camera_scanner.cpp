/*
 * Makes the default factory, which returns a new unavailable scanner at each call.
 */
#include "features/scanner/data/camera_scanner.h"

namespace verallo {

const Provider<CameraScannerFactory> cameraScannerFactoryProvider{
    "cameraScannerFactory",
    [](Ref&) -> CameraScannerFactory { return [] { return std::make_unique<UnavailableCameraScanner>(); }; }};

} // namespace verallo
