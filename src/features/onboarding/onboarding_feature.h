#pragma once

namespace verallo {

struct AppRegistry;

// Registers the screens of a user without a business or without its location ("/bienvenida", "/sin-datos",
// "/ubicacion-obligatoria").
void registerOnboardingFeature(AppRegistry& app);

} // namespace verallo
