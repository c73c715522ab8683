// Feeds arbitrary bytes to the money parsers. The tolerant parsers must never raise; the strict one may raise
// only its FormatException. Whatever parses must print and read back to the same exact value.

#include "core/errors.h"
#include "core/money/money.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace verallo;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

void checkValue(const Decimal& value) {
    require(Decimal::parse(value.toStdString()) == value);
    const QString amount = Money::amount(value);
    const QString quantity = Money::qty(value);
    require(!amount.isEmpty() && !quantity.isEmpty());
    require(amount != QLatin1String("-0") && quantity != QLatin1String("-0"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));

    if (const auto value = Money::tryParse(text))
        checkValue(*value);
    if (const auto value = Money::tryParseAmount(text))
        checkValue(*value);

    const auto strict = Decimal::tryParse(bytes);
    try {
        const Decimal value = Money::parse(bytes);
        require(strict && *strict == value);
        checkValue(value);
    } catch (const FormatException&) {
        require(!strict);
    }
    try {
        Money::parse(Json(bytes));
    } catch (const FormatException&) {
    }
    try {
        Money::parse(text);
    } catch (const FormatException&) {
    }

    // JSON numbers take the double path; a leading digit or minus keeps the parser away from nested
    // documents.
    if (size > 0 && (bytes[0] == '-' || (bytes[0] >= '0' && bytes[0] <= '9'))) {
        const Json json = Json::parse(bytes, nullptr, false);
        if (json.is_number())
            checkValue(Money::parse(json));
    }
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        try {
            const Decimal value = Money::parse(Json(d));
            require(std::isfinite(d));
            checkValue(value);
        } catch (const FormatException&) {
            require(!std::isfinite(d));
        }
    }
    return 0;
}
