/*
 * Builds the two dialogs of a stock count, one that asks for the counted quantity of a product and
 * one that sums up the differences before they are applied, and hands each answer back through a
 * coroutine. Both functions put their widgets together in a builder lambda, await showSoftDialog
 * and turn the QVariant given to pop() into a typed result. Text is returned exactly as typed,
 * with no parsing here, so the caller has to check it. The buttons test isClosing() before they
 * pop, so a second press during closing does nothing.
 */
#include "features/inventory/ui/stock_count_dialogs.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "features/products/data/product_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace verallo {

namespace {

constexpr int kCountWidth = 360;
constexpr int kReviewWidth = 460;
constexpr int kReviewListHeight = 260;
constexpr int kPrimaryHeight = 48;

// `name` becomes the object name by which the label can be looked up; lines without one stay
// unnamed. It is read as Latin-1, so keep it to plain ASCII.
QLabel* plainLine(const QString& text, const ThemeColor& color, const char* name = nullptr) {
    QLabel* label = plainLabel(text, withColor(appTextTheme().bodyMedium, color));
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// The unit beside `quantity`, in its number.
QString unitText(const Product& product, const Decimal& quantity) {
    return unitLabel(product.row().unit, quantity);
}

} // namespace

// Product and the optionals come by value so that they live in the coroutine's frame across the
// await; references to a caller's temporaries could dangle by then. `context` is a bare pointer
// and is used just to open the dialog.
QCoro::Task<std::optional<CountDialogResult>>
askCount(QWidget* context, Product product, std::optional<QString> stored, std::optional<Decimal> expected) {
    const SoftDialog::Builder builder = [product, stored, expected](SoftDialog& dialog) -> QWidget* {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("countDialog"));
        QVBoxLayout* column = titledDialogColumn(card, kCountWidth, product.name());
        if (expected)
            column->addWidget(plainLine(QStringLiteral("Esperado: ") + Money::qty(*expected) +
                                            QLatin1Char(' ') + unitText(product, *expected),
                                        AppColors::secondaryLabel(), "expected"));
        // The unit goes in as the product stores it, since there is no quantity yet for it to
        // agree with: a unit of "kg" gives "Cantidad contada (kg)".
        const QString label = QStringLiteral("Cantidad contada (") + product.row().unit + QLatin1Char(')');
        column->addWidget(formFieldLabel(label));
        // Without a stored count the field starts empty, which lets the placeholder show.
        QLineEdit* field = formLineField("counted", label, stored.value_or(QString()));
        field->setPlaceholderText(QStringLiteral("Ej. 12"));
        // The hint picks the on-screen keyboard and validates nothing: a hardware keyboard or a
        // paste can still put in other characters.
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(field);
        SoftDialog* owner = &dialog;
        // Shared by the return key and "Aceptar", so both close with the same value. An empty
        // field pops an empty string, which is still a QString in the variant, so the caller gets
        // a result with empty text and not nullopt.
        const auto accept = [owner, field] {
            if (!owner->isClosing())
                owner->pop(field->text());
        };
        QObject::connect(field, &QLineEdit::returnPressed, field, accept);
        if (stored) {
            auto* remove = new QPushButton(QStringLiteral("Quitar conteo"));
            remove->setObjectName(QStringLiteral("removeCount"));
            remove->setFlat(true);
            remove->setCursor(Qt::PointingHandCursor);
            setTextStyle(remove, appTextTheme().labelLarge.font, AppColors::danger());
            // "-" travels in the same text as a typed count, so callers have to test for it before
            // they read the text as a number.
            QObject::connect(remove, &QPushButton::clicked, remove, [owner] {
                if (!owner->isClosing())
                    owner->pop(QStringLiteral("-"));
            });
            column->addWidget(remove, 0, Qt::AlignLeft);
        }
        auto* ok = new KeyButton({.label = QStringLiteral("Aceptar"), .onPressed = accept, .compact = true});
        ok->setObjectName(QStringLiteral("accept"));
        ok->setMinimumHeight(kPrimaryHeight);
        QPushButton* cancel = addDialogButtons(column, ok);
        // Popping without a value is what marks a cancel: the check after the await turns it into
        // nullopt.
        QObject::connect(cancel, &QPushButton::clicked, cancel, [owner] {
            if (!owner->isClosing())
                owner->pop();
        });
        // The card is not on screen yet; Qt keeps the focus request and honours it once the dialog
        // is shown, so typing can start at once.
        field->setFocus();
        return card;
    };
    const QVariant value = co_await showSoftDialog(context, builder);
    // A count or "-" arrives as a QString; a variant that is invalid or holds another type is read
    // as no answer.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return CountDialogResult{value.toString()};
}

QCoro::Task<ReviewDialogResult> showCountReview(QWidget* context, StockCountReview review, QString note) {
    // The note outlives the dialog's widgets: what was typed counts however the dialog closes.
    auto typed = std::make_shared<QString>(note);
    // The lambda and the coroutine share `typed`, so edits made in the dialog are readable after
    // the await. `review` is copied into the lambda.
    const SoftDialog::Builder builder = [review, typed](SoftDialog& dialog) -> QWidget* {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("countReview"));
        QVBoxLayout* column = titledDialogColumn(card, kReviewWidth, QStringLiteral("Resumen del conteo"));

        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        // With 12 entries of which 9 match, this reads "12 productos contados · 9 sin diferencia".
        lines->addWidget(
            plainLine(QString::number(review.entries.size()) + QStringLiteral(" productos contados · ") +
                          QString::number(review.withoutDifference()) + QStringLiteral(" sin diferencia"),
                      AppColors::secondaryLabel(), "reviewSummary"));
        // The total stays in the neutral colour while no product is short, so red appears only
        // when there is a shortage to look at. The surplus total below follows the same rule with
        // green.
        lines->addWidget(plainLine(QStringLiteral("Faltantes: ") + Money::cup(review.shortageValue),
                                   review.shortages.isEmpty() ? AppColors::label() : AppColors::danger(),
                                   "shortageValue"));
        // No sign is put in front here, whereas the surplus lines add their own "+": a surplus of
        // 3 is written as "+" followed by the formatted 3.
        for (const StockCountReviewEntry& entry : review.shortages)
            lines->addWidget(plainLine(entry.product.name() + QStringLiteral(": ") +
                                           Money::qty(entry.difference) + QLatin1Char(' ') +
                                           unitText(entry.product, entry.difference),
                                       AppColors::label()));
        lines->addWidget(plainLine(QStringLiteral("Sobrantes: ") + Money::cup(review.surplusValue),
                                   review.surpluses.isEmpty() ? AppColors::label() : AppColors::success(),
                                   "surplusValue"));
        for (const StockCountReviewEntry& entry : review.surpluses)
            lines->addWidget(plainLine(entry.product.name() + QStringLiteral(": +") +
                                           Money::qty(entry.difference) + QLatin1Char(' ') +
                                           unitText(entry.product, entry.difference),
                                       AppColors::label()));
        lines->addWidget(plainLine(QStringLiteral("Las existencias de estos productos quedarán iguales a lo "
                                                  "contado. Los productos que no contaste no cambian."),
                                   AppColors::secondaryLabel()));
        if (review.unsent)
            lines->addWidget(
                plainLine(QStringLiteral("Hay operaciones sin enviar en este teléfono; si puedes, "
                                         "espera a que se sincronicen antes de confirmar."),
                          AppColors::warning(), "unsentWarning"));
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        lines->addStretch(1);
        QWidget* scroll = verticalScroll(body);
        // The cap makes a long list scroll inside its own area, leaving the note and the buttons
        // below it within reach.
        scroll->setMaximumHeight(kReviewListHeight);
        column->addWidget(scroll);

        column->addWidget(formFieldLabel(QStringLiteral("Nota del conteo (opcional)")));
        // Prefilled from the shared string, so a note nobody edits comes back as it was passed in.
        QLineEdit* noteField = formLineField("note", QStringLiteral("Nota del conteo (opcional)"), *typed);
        QObject::connect(noteField, &QLineEdit::textChanged, noteField,
                         [typed](const QString& text) { *typed = text; });
        column->addWidget(noteField);

        SoftDialog* owner = &dialog;
        auto* apply = new KeyButton({.label = QStringLiteral("Aplicar conteo"),
                                     .onPressed =
                                         [owner] {
                                             if (!owner->isClosing())
                                                 owner->pop(true);
                                         },
                                     .compact = true});
        apply->setObjectName(QStringLiteral("applyCount"));
        apply->setMinimumHeight(kPrimaryHeight);
        // The cancel button of the standard pair is reused under another text; it pops false,
        // which leaves the count unapplied.
        QPushButton* keep = addDialogButtons(column, apply);
        keep->setText(QStringLiteral("Seguir contando"));
        QObject::connect(keep, &QPushButton::clicked, keep, [owner] {
            if (!owner->isClosing())
                owner->pop(false);
        });
        return card;
    };
    const QVariant value = co_await showSoftDialog(context, builder);
    // Only pop(true) yields apply. A dismissal leaves no valid value and counts as false, but the
    // note is returned in either case, read from the shared string and not from the field, which
    // may be gone.
    co_return ReviewDialogResult{value.isValid() && value.toBool(), *typed};
}

} // namespace verallo
