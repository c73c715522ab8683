/*
 * Runs an invitation from start to finish: a dialog asks whether the seller may apply discounts,
 * the server creates a code, and a sheet shows it with its link. The steps run in one coroutine
 * over the page that asked, which may disappear at any wait and is therefore held by a guarded
 * pointer. Failures after the dialog end in one handler that logs them and, if the page is still
 * there, shows a message.
 */
#include "features/team/ui/invite_seller.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/data/invite_codes.h"
#include "features/team/data/invites.h"
#include "features/team/ui/invite_sheet.h"

#include <QCheckBox>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcInviteSeller, "verallo.team.invites")

constexpr int kCardWidth = 380;

QWidget* buildInviteDialog(SoftDialog& dialog) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(new TextBlock(QStringLiteral("Invitar vendedor"), text.titleLarge));
    column->addWidget(
        new TextBlock(QStringLiteral("Se crea un código de un solo uso que caduca en 7 días. La "
                                     "persona crea su propia cuenta."),
                      withSecondaryColor(text.bodyMedium)));
    auto* discount = new QCheckBox(QStringLiteral("Puede aplicar descuentos"));
    discount->setObjectName(QStringLiteral("discount"));
    column->addWidget(discount);
    column->addSpacing(8);
    QPushButton* create = addDialogButtons(column, dialog, QStringLiteral("Cancelar"),
                                           QStringLiteral("Crear invitación"), QStringLiteral("create"));
    QPointer<SoftDialog> guarded(&dialog);
    QObject::connect(create, &QPushButton::clicked, &dialog, [guarded, discount] {
        // Closes with the state of the box, so false is an answer too: create the invitation
        // without discounts.
        if (guarded && !guarded->isClosing())
            guarded->pop(discount->isChecked());
    });
    discount->setFocus();
    return card;
}

} // namespace

SoftDialog* openInviteDialog(QWidget* context) {
    return openSoftDialog(context, buildInviteDialog);
}

QCoro::Task<> inviteSeller(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> page(context);
    ProviderContainer* scope = &container;
    const QVariant choice = co_await openInviteDialog(context)->result();
    // The type is tested, not the value: an unticked box gives a bool that is false and goes on,
    // while a dismissed dialog gives no bool and stops here.
    if (!page || choice.typeId() != QMetaType::Bool)
        co_return;
    try {
        // Waits for the membership instead of reading what is loaded so far, so an invitation
        // started early does not fail for that reason.
        const std::optional<Membership> membership = co_await scope->readFuture(membershipProvider);
        // Thrown inside the try so that having no business is logged and explained like a failed
        // request.
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        BackendClient* backend = scope->read(backendProvider);
        const QString code = co_await createInvite(*backend, membership->businessId(), choice.toBool());
        // The code has been created by now, but without the page there is nothing to open the
        // sheet over.
        if (!page)
            co_return;
        co_await openInviteSheet(page, code, membership->name(), inviteLink(backend->baseUrl(), code))
            ->result();
    } catch (...) {
        // Logged before the page is checked, so a failure leaves a trace even when nobody is there
        // to read the message.
        qCInfo(lcInviteSeller).noquote() << "no invitation:" << errorLogText(std::current_exception());
        if (page)
            showMessage(page, friendlyError(std::current_exception()), true);
    }
}

} // namespace verallo
