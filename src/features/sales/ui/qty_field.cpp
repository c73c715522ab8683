#include "features/sales/ui/qty_field.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "core/money/money.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <utility>

namespace verallo {

namespace {

constexpr std::chrono::milliseconds kRefusalBar{4000};

} // namespace

QtyField::QtyField(Decimal value, bool allowsDecimals, std::function<void(Decimal)> onCommit, int fieldWidth,
                   QWidget* parent)
    : QLineEdit(parent), m_value(std::move(value)), m_allowsDecimals(!allowsDecimals),
      m_onCommit(std::move(onCommit)) {
    setObjectName(QStringLiteral("qtyField"));
    setFixedSize(fieldWidth, kHeight);
    setAlignment(Qt::AlignCenter);
    // Dense: the theme's field padding would leave no room for the figure in 48 px.
    setStyleSheet(QStringLiteral("QLineEdit { padding: 8px 4px; }"));
    setAccessibleName(QStringLiteral("Cantidad"));
    setTextStyle(this, withWeight(appTextTheme().bodyMedium, 700));
    setAllowsDecimals(allowsDecimals);
    setText(Money::qty(m_value));
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void QtyField::setAllowsDecimals(bool allowsDecimals) {
    if (allowsDecimals == m_allowsDecimals)
        return;
    m_allowsDecimals = allowsDecimals;
    // A pasted "1,5" in a whole-unit field is refused whole: it never becomes 15.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(allowsDecimals ? QStringLiteral("[0-9.,]*") : QStringLiteral("[0-9]*")), this));
    setInputMethodHints(allowsDecimals ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

void QtyField::setValue(const Decimal& value) {
    if (value == m_value)
        return;
    m_value = value;
    if (!hasFocus())
        setText(Money::qty(m_value));
}

void QtyField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_refused = false;
    // After the click has placed the cursor, so that typing replaces the whole quantity.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void QtyField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

void QtyField::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (!m_allowsDecimals && (typed == QLatin1String(",") || typed == QLatin1String("."))) {
        // What follows the separator is not the quantity meant: nothing typed now is taken.
        m_refused = true;
        emit refusedSeparator();
        showMessage(this, QStringLiteral("Este producto se vende en unidades enteras."), kRefusalBar,
                    std::nullopt);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QtyField::commit() {
    // The handler may move the focus away (its list made again), which commits once more: one is enough.
    if (m_committing)
        return;
    const std::optional<Decimal> typed = Money::tryParse(text());
    if (std::exchange(m_refused, false)) {
        setText(Money::qty(m_value));
        return;
    }
    if (typed && typed->sign() > 0 && *typed != m_value) {
        // The caller's quantity comes back through setValue; a refused one leaves the text as typed.
        const Decimal before = m_value;
        // A copy: the handler may give this field its next handler (setOnCommit) while it runs.
        const std::function<void(Decimal)> onCommit = m_onCommit;
        const QPointer<QtyField> self(this);
        m_committing = true;
        if (onCommit)
            onCommit(*typed);
        if (!self)
            return;
        m_committing = false;
        if (m_value != before)
            setText(Money::qty(m_value));
        return;
    }
    setText(Money::qty(m_value));
}

} // namespace verallo
