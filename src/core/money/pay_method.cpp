/*
 * Holds the fixed catalogue of payment methods and answers questions about their codes.
 * payMethodOf does the lookup for both methodLabel and deriveBase, which add their own fallbacks
 * for codes it does not find. The list is constant and built once, so the callers share one
 * instance.
 */
#include "core/money/pay_method.h"

#include <QStringList>

#include <utility>

namespace verallo {

PayMethod::PayMethod(QString code, QString label, QString currency, char32_t icon, quint32 color)
    : m_code(std::move(code)), m_label(std::move(label)), m_currency(std::move(currency)), m_icon(icon),
      m_color(color) {}

const QList<PayMethod>& payMethods() {
    static const QList<PayMethod> methods{
        {QStringLiteral("cup_cash"), QStringLiteral("CUP en efectivo"), QStringLiteral("CUP"), U'\xE05F',
         0xFF34C759},
        {QStringLiteral("cup_transfer"), QStringLiteral("CUP por transferencia"), QStringLiteral("CUP"),
         U'\xE00C', 0xFF0A6CFF},
        {QStringLiteral("usd_cash"), QStringLiteral("USD en efectivo"), QStringLiteral("USD"), U'\xE02F',
         0xFF248A3D},
        {QStringLiteral("usd_zelle"), QStringLiteral("USD por Zelle"), QStringLiteral("USD"), U'\xE051',
         0xFF6D1ED4},
        {QStringLiteral("eur"), QStringLiteral("Euros"), QStringLiteral("EUR"), U'\xE030', 0xFFFF9500},
    };
    return methods;
}

// Gives a copy of the entry, so the result does not depend on the catalogue's storage.
std::optional<PayMethod> payMethodOf(const std::optional<QString>& code) {
    if (!code)
        return std::nullopt;
    for (const PayMethod& method : payMethods()) {
        if (method.code() == *code)
            return method;
    }
    return std::nullopt;
}

QString methodLabel(const std::optional<QString>& code) {
    if (const auto method = payMethodOf(code))
        return method->label();
    // Reached when the catalogue has no such code. Here case and outer spaces are forgiven, so "
    // Efectivo " still gets its label; a missing code turns into empty text and ends as "Otro".
    const QString legacy = code.value_or(QString()).trimmed().toLower();
    if (legacy == QLatin1String("efectivo"))
        return QStringLiteral("CUP en efectivo");
    if (legacy == QLatin1String("transferencia"))
        return QStringLiteral("CUP por transferencia");
    return QStringLiteral("Otro");
}

QString deriveBase(const QStringList& codes, const QString& currentBase) {
    // May hold the same currency several times, which does no harm because the list is only asked
    // what it contains.
    QStringList currencies;
    for (const QString& code : codes)
        if (const auto method = payMethodOf(code))
            currencies << method->currency();
    const QString cup = QStringLiteral("CUP");
    if (currencies.contains(cup))
        return cup;
    // With usd_cash and eur accepted, a current base of EUR stays EUR, while a current base of CUP
    // moves on to USD.
    if (currencies.contains(currentBase))
        return currentBase;
    if (currencies.contains(QStringLiteral("USD")))
        return QStringLiteral("USD");
    // Also the answer when `codes` is empty or names no method of the catalogue.
    return QStringLiteral("EUR");
}

} // namespace verallo
