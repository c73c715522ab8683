#include "core/time/spanish_dates.h"

#include <array>

namespace verallo {

QString spanishMonthName(int month) {
    static const std::array<const char*, 12> names{"enero",      "febrero", "marzo",     "abril",
                                                   "mayo",       "junio",   "julio",     "agosto",
                                                   "septiembre", "octubre", "noviembre", "diciembre"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[month - 1]);
}

QString dayOfMonthText(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 de %2").arg(date.day()).arg(spanishMonthName(date.month()));
}

} // namespace verallo
