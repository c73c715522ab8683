#pragma once

namespace verallo {

// Makes Spanish the language of Qt's own texts (context menus, standard buttons, date pickers): the default
// locale becomes "es" and Qt's Spanish translations are installed once per run. Returns whether the
// translations were found; without them Qt's texts stay in English.
bool useSpanishQtTexts();

} // namespace verallo
