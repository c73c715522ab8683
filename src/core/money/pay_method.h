#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One payment method of the fixed catalogue. The code is what sales store and the server receives.
class PayMethod {
public:
    PayMethod(QString code, QString label, QString currency, char32_t icon, quint32 color);

    const QString& code() const { return m_code; }
    const QString& label() const { return m_label; }
    // ISO currency code.
    const QString& currency() const { return m_currency; }
    // Code point of the glyph in the VrIcons icon font.
    char32_t icon() const { return m_icon; }
    // Opaque 0xAARRGGBB, the form QColor takes (the core has no colour type).
    quint32 color() const { return m_color; }

    bool operator==(const PayMethod& other) const = default;

private:
    QString m_code;
    QString m_label;
    QString m_currency;
    char32_t m_icon;
    quint32 m_color;
};

// The five methods in the order every picker shows them.
const QList<PayMethod>& payMethods();

// The catalogue entry with exactly this code (case-sensitive); nothing otherwise.
std::optional<PayMethod> payMethodOf(const std::optional<QString>& code);

// The label of a code, including the two legacy codes older sales carry; "Otro" for anything unknown.
QString methodLabel(const std::optional<QString>& code);

// The base currency a shop accepting the methods `codes` keeps its amounts in: "CUP" as soon as a peso
// method is among them, else `currentBase` when one of them is in it, else "USD" when a dollar method is,
// else "EUR". Codes outside the catalogue count for no currency.
QString deriveBase(const QStringList& codes, const QString& currentBase);

} // namespace verallo
