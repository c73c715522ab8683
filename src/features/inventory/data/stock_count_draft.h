#pragma once

#include "core/money/decimal.h"

#include <QString>

#include <map>
#include <optional>
#include <variant>

namespace verallo {

// The stock count being made in one business, kept on the device until it is applied. Its id goes with the
// apply, so the server applies one count once however often its answer is lost and the apply sent again.
struct StockCountDraft {
    // What an apply under this id sent, kept with the draft until the count is applied: an edit after an
    // apply whose answer never came gets a new id, also after a restart.
    struct Sent {
        QString note;
        std::map<QString, QString> counts;

        bool operator==(const Sent& other) const = default;
    };

    QString id;
    QString note;
    // Product id to counted quantity: a plain decimal text with a point and at most 3 decimals ("12",
    // "2.5", "0"). A product without an entry is not counted; "0" is a count of zero.
    std::map<QString, QString> counts;
    std::optional<Sent> sent;

    // The draft holds something other than what was sent under its id.
    bool changedSinceSent() const { return sent && (sent->note != note || sent->counts != counts); }

    // An empty draft with a new random id.
    static StockCountDraft fresh();
    // The stored form: empty, not JSON, without "counts" or with a value of the wrong type gives a fresh
    // draft (a damaged draft is dropped rather than applied half-read).
    static StockCountDraft fromStored(const QString& stored);
    // {"id", "note", "counts"} and "sent" ({"note", "counts"}) after an unfinished apply, or the empty text
    // when nothing is counted (the next load then starts anew).
    QString toStored() const;

    bool operator==(const StockCountDraft& other) const = default;
};

// Why a typed count was refused; the texts are what the user is told.
namespace stock_count_text {
inline const QString kNotANumber = QStringLiteral("Escribe cuántas unidades contaste (0 o más, ej. 12).");
inline const QString kTooManyDecimals = QStringLiteral("Usa como máximo 3 decimales (ej. 2,5).");
inline const QString kWholeUnits =
    QStringLiteral("Este producto se cuenta en unidades enteras: quita los decimales.");
} // namespace stock_count_text

// What a typed count does to a product's entry.
struct CountRemoved {};
struct CountRefused {
    QString message;
};
using CountInput = std::variant<QString, CountRemoved, CountRefused>;

// Reads the text of the count dialog: "-" removes the count; otherwise a number of 0 or more (a comma is the
// decimal point, spaces are ignored) with at most 3 significant decimals, whole for a product sold in whole
// units. A count gives its stored text.
CountInput readCountInput(const QString& typed, bool allowsFraction);

} // namespace verallo
