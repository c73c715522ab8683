#pragma once

#include "features/sales/domain/cart.h"

#include <QString>

#include <optional>

namespace verallo {

// The key-value entry "cart:v1": the cart being put together, kept across restarts. Its text is "" for a cart
// without lines, else the JSON object {"u": user id or null, "d": order discount or null, "lines": [{"id",
// "n" name, "p" price, "q" quantity, "f" fraction flag, "d" line discount or null, "t": [[min, price],
// ...]}]} with the keys in this order and decimals as plain texts.
struct CartDraftKey {
    static inline const QString name = QStringLiteral("cart:v1");

    // What a kept cart holds.
    struct Draft {
        std::optional<QString> userId;
        std::optional<Decimal> orderDiscount;
        QList<CartLine> lines;
    };

    static QString write(const Cart& cart, const std::optional<QString>& userId);
    // Raises FormatException for a text that is not the written form; tier values may be JSON numbers too.
    static Draft read(const QString& text);
};

} // namespace verallo
