#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>

namespace verallo {

struct CashMove;
struct PaymentConfig;
struct ShiftEntry;
struct ShiftInfo;

// How a line of the shift screens is coloured: the text colour, the secondary one, or the success and
// danger colours of a reconciliation.
enum class LineTone { Plain, Secondary, Good, Bad };

// One line of a shift summary as data, in the order the view draws them.
struct SummaryLine {
    enum class Kind {
        // "12.500 CUP en 8 ventas", bold.
        Headline,
        // "Pendiente de cobro: …".
        Pending,
        // A section title: "Se hizo", "Cuadre de efectivo", "Cuadre de transferencias", "Movimientos de
        // caja".
        Heading,
        Divider,
        // A label on the left and an amount on the right.
        Row,
        // The method's name over its reconciliation, semi-bold.
        MethodTitle,
        // "Cuadra exacto", "Sobran …" or "Faltan …", bold, green or red.
        Difference,
        // The live summary's small note.
        Note,
    };
    Kind kind;
    QString left;
    QString right;
    bool bold = false;
    LineTone tone = LineTone::Plain;

    bool operator==(const SummaryLine& other) const = default;
};

// The lines of the summary map `summary` ("shift_summary" or a close's answer): the headline, what is still
// to collect, one line per payment code of the shift ("Se hizo"), the cash and transfer reconciliations, the
// cash moves and, while the shift is `live`, the note that the count comes at the end. Absent keys and
// amounts that do not read count as nothing.
QList<SummaryLine> summaryLines(const Json& summary, const PaymentConfig& config, bool live);

// The reconciliation of one code: its name, for cash its opening float and cash sales, its moves in and out,
// what should be there, what was counted and the difference.
QList<SummaryLine> cashRowLines(const QString& code, const Json& reconciliation, const Json& summary,
                                bool transfer);

// "d MMM, HH:mm" in Spanish, in local time: "3 sept, 08:05".
QString shiftClock(const QDateTime& at);

// The floats of a shift: the opening float with the base currency when above zero or alone, then each extra
// float with its currency, joined by " + ".
QString fundText(const ShiftInfo& shift);

// A cash move as the moves list shows it.
struct MoveLine {
    bool out = false;
    QString title;
    // The time, with " · pendiente de enviar" or " · no se pudo enviar" while it is only in the outbox.
    QString subtitle;
    // "−20 USD", "+150 CUP".
    QString amount;

    bool operator==(const MoveLine& other) const = default;
};
MoveLine moveLine(const CashMove& move);

// A shift of the team as the administrator's list shows it.
struct TeamShiftLine {
    bool open = false;
    // The member's name, "Usuario" when it has none.
    QString title;
    // "start → end", or "start → en turno ahora".
    QString subtitle;

    bool operator==(const TeamShiftLine& other) const = default;
};
TeamShiftLine teamShiftLine(const ShiftEntry& entry, const std::map<QString, QString>& names);

} // namespace verallo
