#pragma once

namespace verallo {

struct AppRegistry;

// Registers the join screen ("/unirse/:code"), the redemption of a kept invitation at each sign-in, the shift
// rule read again at each return to the foreground and the salary reminders.
void registerTeamFeature(AppRegistry& app);

} // namespace verallo
