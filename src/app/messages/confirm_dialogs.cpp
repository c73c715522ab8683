/*
 * Asks the user a two-choice question in a modal card and hands the answer to a coroutine as a
 * bool. A ConfirmSpec supplies the wording, buildAlert turns it into a card whose buttons close
 * the dialog with false or true, and confirm awaits that value. The discard and below-cost
 * questions are ready-made specs run through the same path.
 */
#include "app/messages/confirm_dialogs.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 340;

// Only the two buttons give the dialog a value here; any dismissal that bypasses them leaves the
// result without one, which confirm reads as a refusal.
QWidget* buildAlert(SoftDialog& dialog, const ConfirmSpec& spec) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    QLabel* title = plainLabel(spec.title, text.titleLarge);
    title->setAccessibleName(spec.title);
    column->addWidget(title);
    TextStyle body = text.bodyMedium;
    body.color = AppColors::secondaryLabel();
    column->addWidget(plainLabel(spec.content, body));
    column->addSpacing(8);
    auto* decline = new QPushButton(spec.declineLabel);
    decline->setProperty("variant", QStringLiteral("text"));
    decline->setObjectName(QStringLiteral("decline"));
    auto* accept = new QPushButton(spec.confirmLabel);
    accept->setObjectName(QStringLiteral("confirm"));
    accept->setDefault(true);
    if (spec.destructive) {
        accept->setProperty("variant", QStringLiteral("danger"));
        for (QPushButton* button : {decline, accept})
            button->setMinimumHeight(48);
    }
    DialogCard::addActions(column, kCardWidth, decline, accept);
    QObject::connect(decline, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    return card;
}

} // namespace

// The fields follow the order of ConfirmSpec, with the declining label third: "Seguir editando"
// gives false and "Salir sin guardar" gives true. The flag left out stays false.
ConfirmSpec discardSpec() {
    return {QStringLiteral("¿Salir sin guardar?"), QStringLiteral("Perderás lo que escribiste."),
            QStringLiteral("Seguir editando"), QStringLiteral("Salir sin guardar")};
}

ConfirmSpec belowCostSpec() {
    return {QStringLiteral("El precio queda por debajo del costo"),
            QStringLiteral("Venderías perdiendo dinero con este producto. ¿Confirmar de todos modos?"),
            QStringLiteral("No, revisar"), QStringLiteral("Confirmar")};
}

SoftDialog* openConfirmDialog(QWidget* context, const ConfirmSpec& spec) {
    // The builder holds its own copy of the spec, so it does not depend on how long the caller's
    // reference lives.
    return openSoftDialog(context, [spec](SoftDialog& dialog) { return buildAlert(dialog, spec); });
}

// The spec is taken by value so that it lives in the coroutine's frame; confirmDiscard and
// confirmBelowCost pass temporaries that end before the answer arrives.
QCoro::Task<bool> confirm(QWidget* context, ConfirmSpec spec) {
    const QVariant result = co_await openConfirmDialog(context, spec)->result();
    // An invalid variant means the dialog closed without a button.
    co_return result.isValid() && result.toBool();
}

QCoro::Task<bool> confirmDiscard(QWidget* context) {
    return confirm(context, discardSpec());
}

QCoro::Task<bool> confirmBelowCost(QWidget* context) {
    return confirm(context, belowCostSpec());
}

} // namespace verallo
