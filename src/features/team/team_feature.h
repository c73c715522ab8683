#pragma once

namespace verallo {

struct AppRegistry;

// Registers the join screen ("/unirse/:code"), the members screen ("/mas/usuarios"), the team's risk alerts
// ("/mas/alertas"), the redemption of a kept invitation at each sign-in and the salary reminders.
void registerTeamFeature(AppRegistry& app);

} // namespace verallo
