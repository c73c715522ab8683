#pragma once

#include "core/money/decimal.h"

#include <QLineEdit>

#include <functional>

namespace verallo {

// The quantity of a cart line, typed: digits only for a product sold in whole units (a decimal separator is
// refused with "unidades enteras", and what was typed around it is not taken: "1,5" never becomes 15), digits
// with "." or "," otherwise. Its text is selected when it takes the focus; Enter or leaving it hands a number
// above 0 that differs from the line's to `onCommit`, and anything else puts the line's quantity back. While
// focused, an outside change of the line never overwrites what is being typed.
class QtyField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 48;
    static constexpr int kSheetWidth = 64;
    static constexpr int kHeight = 38;

    QtyField(Decimal value, bool allowsDecimals, std::function<void(Decimal)> onCommit, int fieldWidth,
             QWidget* parent = nullptr);

    const Decimal& value() const { return m_value; }
    // The line's quantity changed elsewhere (a step button, another screen).
    void setValue(const Decimal& value);
    void setAllowsDecimals(bool allowsDecimals);
    void setOnCommit(std::function<void(Decimal)> onCommit) { m_onCommit = std::move(onCommit); }

signals:
    // A separator was typed into a whole-unit field.
    void refusedSeparator();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit();

    Decimal m_value;
    bool m_allowsDecimals;
    // A separator was refused since the field took the focus: the text is not a quantity to take.
    bool m_refused = false;
    bool m_committing = false;
    std::function<void(Decimal)> m_onCommit;
};

} // namespace verallo
