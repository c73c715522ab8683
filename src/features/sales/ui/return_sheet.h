#pragma once

#include "core/state/state.h"
#include "features/sales/data/return_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QScrollArea;

namespace verallo {

class AnimatedValueText;
class IconButton;
class KeyButton;
class SoftDialog;

// The return of a sale: "Devolución · venta N.º 12", what to do, one row per line that can still be returned
// (its name, "Puede devolver hasta" what is left, minus, the quantity chosen and plus), the note "Motivo
// (opcional)" and "Registrar devolución", busy while the return is sent. Emits `saved` once the server took
// it; a refusal is told in an error bar and the sheet keeps its choices and its key.
class ReturnSheet : public QWidget {
    Q_OBJECT
public:
    // `flow` is shared: a send it runs goes on when the sheet closes.
    explicit ReturnSheet(std::shared_ptr<ReturnFlow> flow, QWidget* parent = nullptr);

    ReturnFlow* flow() const { return m_flow.get(); }
    // The buttons and quantity of the line `itemId`.
    IconButton* plusButton(const QString& itemId) const;
    IconButton* minusButton(const QString& itemId) const;
    QString quantityText(const QString& itemId) const;
    QLineEdit* noteField() const { return m_note; }
    KeyButton* saveButton() const { return m_save; }

    // Sends the return (what the button does).
    QCoro::Task<> save();

signals:
    void saved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // The lines take the height their names wrap to at the sheet's width, up to kLinesHeight, then scroll.
    void fitLines();

    std::shared_ptr<ReturnFlow> m_flow;
    QScrollArea* m_lines;
    QLineEdit* m_note;
    KeyButton* m_save;
};

// Opens the sheet of `flow`'s sale over the page of `context`; it closes with true once the return was
// recorded.
SoftDialog* openReturnSheet(QWidget* context, std::shared_ptr<ReturnFlow> flow);
// Whether the return was recorded: from the sheet, or by a send still running when the sheet was closed
// (nothing changed when none was).
QCoro::Task<bool> registerReturnFor(QWidget* context, ProviderContainer& container, SaleRow sale);

} // namespace verallo
