#pragma once

#include "core/database/records.h"
#include "features/shifts/data/shift_info.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <variant>

namespace verallo {

// The floats a shift opens with.
struct OpeningFloats {
    Decimal opening;
    CodeAmounts extra;
    bool operator==(const OpeningFloats& other) const = default;
};

// The start card's fields, `texts` by cash code, read in the order of `codes`: blank is 0; the base cash
// code's amount is the opening float; another code's goes into the extra floats only when above zero. An
// amount that does not read, or a negative opening float, gives the message "Revisa el fondo de <label>".
std::variant<OpeningFloats, QString> readOpeningFloats(const QStringList& codes, const QString& baseCode,
                                                       const std::map<QString, QString>& texts);

// What the closing sheet hands over.
struct ClosingCount {
    // Every code of the sheet, each 0 or more.
    CodeAmounts counted;
    // Trimmed; none when blank.
    std::optional<QString> note;
    bool operator==(const ClosingCount& other) const = default;
};

// The closing sheet's fields read in the order of `codes`: a blank one gives "Falta <label>. Si no hubo nada,
// pon 0", one that does not read or is negative "Revisa <label>".
std::variant<ClosingCount, QString>
readClosingCount(const QStringList& codes, const std::map<QString, QString>& texts, const QString& note);

// How many of `ops` are sales not yet on the server, whose total the closing would miss: "create_sale"
// operations neither synced nor failed.
int unsentSalesCount(const QList<OutboxOp>& ops);
// How many of `ops` are of `kind` and still waiting to be sent (pending or syncing): when the number drops,
// one went out (or was refused).
int waitingOps(const QList<OutboxOp>& ops, const QString& kind);
// The warning before closing with `count` such sales.
QString unsentSalesWarning(int count);

// A quick choice of the cash move sheet: the label, which becomes the reason (or empties it for the
// "Otro…" ones), and the expense category it sends.
struct MoveShortcut {
    QString label;
    std::optional<QString> category;
    bool operator==(const MoveShortcut& other) const = default;
};
// The shortcuts of a kind: "out" Mercancía, Transporte, Servicios, Alquiler, Otro gasto, Retiro del dueño,
// Cambio; "in" Cambio, Otro.
QList<MoveShortcut> moveShortcuts(const QString& kind);

// A cash move the sheet hands over.
struct CashMoveAnswer {
    Decimal amount;
    std::optional<QString> category;
    QString method;
    QString reason;
    bool operator==(const CashMoveAnswer& other) const = default;
};

// The cash move sheet's choices, without widgets: the cash code (the base one at first) and the shortcut.
class CashMoveForm {
public:
    static constexpr int kReasonMax = 120;

    CashMoveForm(QString kind, QStringList codes, QString preselected);

    const QString& kind() const { return m_kind; }
    const QStringList& codes() const { return m_codes; }
    // The method chips are shown only when there is a choice.
    bool offersMethods() const { return m_codes.size() >= 2; }
    const QString& method() const { return m_method; }
    void chooseMethod(const QString& code);
    const std::optional<QString>& shortcut() const { return m_shortcut; }
    // Chooses the shortcut `label` and gives the reason it leaves: empty for the "Otro…" ones, else the
    // label.
    QString chooseShortcut(const QString& label);

    // Checks, in order: an amount above zero ("Escribe un monto mayor que cero"), for "out" a shortcut ("Toca
    // en qué se fue el dinero"), a reason of 2 characters or more once trimmed ("Escribe el motivo (o toca
    // uno de los atajos)"). The answer or the message.
    std::variant<CashMoveAnswer, QString> submit(const QString& amountText, const QString& reasonText) const;

private:
    QString m_kind;
    QStringList m_codes;
    QString m_method;
    std::optional<QString> m_shortcut;
};

} // namespace verallo
