#pragma once

namespace verallo {

struct AppRegistry;

// Registers the join screen ("/unirse/:code"), the members screen ("/mas/usuarios"), the team's risk alerts
// ("/mas/alertas"), salaries and commissions ("/mas/comisiones"), a member's own salary ("/mas/mi-salario"),
// the redemption of a kept invitation at each sign-in and the salary reminders (kept for the whole run and
// checked again at each return to the foreground).
void registerTeamFeature(AppRegistry& app);

} // namespace verallo
