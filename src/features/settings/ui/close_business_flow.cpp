/*
 * Leads an administrator through closing the current business: two dialogs, then the call that
 * closes it. The dialog builders only lay out a card and answer through SoftDialog::pop();
 * closeBusinessFlow() awaits each answer and decides whether to go on. The business, its name and
 * the count of unsent operations are taken once at the start, so both dialogs and the closing
 * speak of the same business even if the current one changes meanwhile.
 */
#include "features/settings/ui/close_business_flow.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/plain_label.h"
#include "app/ui/settings_row.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/providers.h"
#include "features/more/data/hub_icons.h"
#include "features/products/data/products_providers.h"
#include "features/settings/data/close_business.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 380;

QPushButton* dangerButton(const QString& label, const char* name) {
    QPushButton* button = formFilledButton(label, name, true);
    button->setMinimumHeight(44);
    return button;
}

QPushButton* cancelButton() {
    QPushButton* button = formTextButton(QStringLiteral("Cancelar"), "cancel");
    button->setMinimumHeight(44);
    return button;
}

// Lays out the warning card. Cancelling pops false and continuing pops true; the flow takes a
// dialog that ends without a value as cancelled too.
QWidget* firstDialog(SoftDialog& dialog, const QString& name, int unsent) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(dangerGlyph(hub_icons::warning, 36));
    QLabel* title = plainLabel(closeBusinessTitle(name), text.titleLarge);
    title->setAccessibleName(title->text());
    column->addWidget(title);

    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    const TextStyle plain = withSecondaryColor(text.bodyMedium);
    lines->addWidget(plainLabel(QString::fromUtf8("Se eliminará toda la información del negocio:"), plain));
    lines->addWidget(
        plainLabel(QString::fromUtf8("• Productos, fotos y categorías\n• Inventario y movimientos\n"
                                     "• Ventas, comprobantes y estadísticas\n• Gastos\n"
                                     "• Catálogo y pedidos\n• Usuarios del negocio y su configuración"),
                   plain));
    lines->addWidget(plainLabel(
        QString::fromUtf8(
            "Se borra al instante para todos. Pasados 30 días se elimina definitivamente; antes de "
            "eso, puedes pedir a soporte que lo recupere. Tu cuenta no se toca (se elimina desde "
            "Mi cuenta)."),
        plain));
    lines->addWidget(plainLabel(
        QString::fromUtf8("Antes de continuar, descarga tus datos desde Mi negocio → Exportar datos."),
        withWeight(text.bodyMedium, 600)));
    // With nothing unsent the line is left out altogether, rather than shown with a zero.
    if (unsent > 0) {
        QLabel* warning =
            plainLabel(unsentOperationsWarning(unsent), withColor(text.bodyMedium, AppColors::danger()));
        warning->setObjectName(QStringLiteral("unsentWarning"));
        lines->addWidget(warning);
    }
    // Only the explanation goes into the scrolling part. The title and the buttons are outside it
    // and keep their place while a long text moves.
    column->addWidget(scrollingText(body, kCardWidth));
    QPushButton* cancel = cancelButton();
    QPushButton* go = dangerButton(QStringLiteral("Continuar"), "continue");
    DialogCard::addActions(column, kCardWidth, cancel, go);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
    QObject::connect(go, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    return card;
}

// Pops the text as typed, not true, because closeBusiness() takes it as an argument. Cancelling
// pops no value, which the flow tells apart from a text, even an empty one, with
// QVariant::isValid().
QWidget* secondDialog(SoftDialog& dialog, const QString& name) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    QLabel* title = plainLabel(QString::fromUtf8("Segunda confirmación"), text.titleLarge);
    title->setAccessibleName(title->text());
    column->addWidget(title);
    column->addWidget(plainLabel(QString::fromUtf8("Escribe el nombre del negocio para confirmar:\n") + name,
                                 withSecondaryColor(text.bodyMedium)));
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("confirmName"));
    field->setPlaceholderText(QStringLiteral("Nombre del negocio"));
    field->setAccessibleName(QStringLiteral("Nombre del negocio"));
    column->addWidget(field);
    QPushButton* cancel = cancelButton();
    QPushButton* close = dangerButton(QStringLiteral("Cerrar negocio"), "closeBusiness");
    // textChanged does not fire for the empty text the field starts with, so the button has to be
    // disabled by hand here.
    close->setEnabled(false);
    DialogCard::addActions(column, kCardWidth, cancel, close);
    // Matched again at each change, so spoiling a name that was right disables the button once
    // more. For "La Esquina", typing "la esquina " enables it and "La Esquin" does not.
    QObject::connect(field, &QLineEdit::textChanged, close, [close, name](const QString& typed) {
        close->setEnabled(closeNameMatches(typed, name));
    });
    // Return goes through the button's own click, so it is held to the same match and pops the
    // same text.
    QObject::connect(field, &QLineEdit::returnPressed, close, [close] {
        if (close->isEnabled())
            close->click();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog, field] { dialog.pop(field->text()); });
    field->setFocus();
    return card;
}

} // namespace

QString closeBusinessTitle(const QString& businessName) {
    return QString::fromUtf8("¿Cerrar «") + businessName + QString::fromUtf8("»?");
}

// For 3 it gives "Tienes 3 operaciones sin enviar que se perderán."; firstDialog() asks for it
// only above 0.
QString unsentOperationsWarning(int unsent) {
    return QStringLiteral("Tienes ") + QString::number(unsent) +
           QString::fromUtf8(" operaciones sin enviar que se perderán.");
}

QCoro::Task<> closeBusinessFlow(QWidget* page, ProviderContainer& container) {
    const std::optional<Membership> membership = loadedMembership(container);
    if (!membership || !membership->isAdmin())
        co_return;
    // The page can be destroyed while a dialog is awaited, which leaves `page` dangling; self is
    // therefore checked after each wait, before `page` is used again.
    QPointer<QWidget> self(page);
    ProviderContainer* scope = &container;
    // When the provider has no value to give, the list is taken as empty, the count is 0 and the
    // first dialog carries no warning.
    const QList<OutboxOp> ops = container.read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>());
    // The list can hold operations of other businesses, which do not count here: of 5 waiting, 3
    // of them with this businessId, the warning says 3.
    const int unsent = int(std::count_if(ops.begin(), ops.end(), [&membership](const OutboxOp& op) {
        return op.businessId == membership->businessId();
    }));
    const QString name = membership->name();

    const QVariant first = co_await showSoftDialog(
        page, [name, unsent](SoftDialog& dialog) { return firstDialog(dialog, name, unsent); });
    if (!self || !first.isValid() || !first.toBool())
        co_return;
    const QVariant typed =
        co_await showSoftDialog(page, [name](SoftDialog& dialog) { return secondDialog(dialog, name); });
    if (!self || !typed.isValid())
        co_return;

    // From here on the closing no longer depends on the page: it works on the membership kept
    // since the start, and a page that has gone only means that no message is shown. The container
    // is still used through `scope`, so it has to live until this ends.
    const BusinessClosing outcome = co_await closeBusiness(*scope, *membership, typed.toString());
    if (self)
        showMessage(self, outcome.message);
}

} // namespace verallo
