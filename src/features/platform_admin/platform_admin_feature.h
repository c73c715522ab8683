#pragma once

namespace verallo {

struct AppRegistry;

// The platform administrators' screens: the panel ("/mas/plataforma"), the comments ("/admin/comentarios")
// and the usage figures ("/admin/estadisticas").
void registerPlatformAdminFeature(AppRegistry& app);

} // namespace verallo
