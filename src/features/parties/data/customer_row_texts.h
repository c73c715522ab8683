#pragma once

#include "features/parties/data/customer.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// How a figure of a customer is coloured.
enum class CustomerTone { Secondary, Danger, Warning, Success };

// What a customer's row of the book says.
struct CustomerRowTexts {
    QString title;
    // Over the limit: "Pasa su límite de <límite>" (danger, bold); owing: "<n> venta(s) por cobrar · <edad>";
    // otherwise the phone, or "Al día" (nothing without a figure of what is owed).
    QString subtitle;
    CustomerTone subtitleTone = CustomerTone::Secondary;
    bool subtitleBold = false;
    // What is owed, when owing: red over the limit or after kOverdueDays days, otherwise orange;
    // kUnknownOwed in the secondary colour without a figure. None: a green check takes its place.
    std::optional<QString> amount;
    CustomerTone amountTone = CustomerTone::Warning;

    bool operator==(const CustomerRowTexts& other) const = default;
};

// What a row shows in place of the amount when the server sent no figure of what is owed.
inline const QString kUnknownOwed = QStringLiteral("Sin datos");

CustomerRowTexts customerRowTexts(const Customer& customer, const QDateTime& now);

} // namespace verallo
