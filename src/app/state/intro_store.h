#pragma once

#include <memory>

namespace verallo {

class AppDatabase;
class ScreenIntro;

// Keeps `intro`'s choice in the key-value store of `database` under "intro_hidden:" and the intro's id: the
// stored choice is read once (only "1" hides; no database, no row or an unreadable store show the intro),
// and each choice of the user is written as "1" or "0" (a failed write leaves a log line; the intro keeps
// its state). The reads and writes hold their own share of the database.
void keepInStore(ScreenIntro* intro, std::shared_ptr<AppDatabase> database);

} // namespace verallo
