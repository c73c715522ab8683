#include "features/team/ui/join_screen.h"

#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/ui/key_button.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/data/team_services.h"
#include "features/team/team_keys.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcJoin, "verallo.team.join")

} // namespace

JoinScreen::JoinScreen(ProviderContainer& container, QString code, QWidget* parent)
    : QWidget(parent), m_code(std::move(code)) {
    setObjectName(QStringLiteral("joinScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(QStringLiteral("Invitación: %1").arg(m_code));
    layout->addWidget(label);
    layout->addSpacing(16);
    auto* back = new KeyButton({.label = QStringLiteral("Volver"), .variant = KeyVariant::Quiet});
    back->setObjectName(QStringLiteral("back"));
    back->setOnPressed([this] { goBack(); });
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    fireAndForget(keep(container), lcApp(), QStringLiteral("keeping the invitation"));
}

QCoro::Task<> JoinScreen::keep(ProviderContainer& container) {
    QPointer<JoinScreen> self(this);
    ProviderContainer* scope = &container;
    try {
        co_await scope->read(databaseProvider)->setValue(kv::pendingInvite.name(), m_code);
    } catch (...) {
        qCInfo(lcJoin) << "The invitation code could not be kept";
        co_return;
    }
    if (!scope->read(currentUserIdProvider))
        co_return;
    // Signed in already: the code is redeemed now rather than at the next sign-in, and a membership it gives
    // leads home.
    co_await redeemPendingInvite(*scope);
    std::optional<Membership> membership;
    try {
        membership = co_await scope->readFuture(membershipProvider);
    } catch (...) {
        qCInfo(lcJoin) << "The membership could not be read after joining";
    }
    if (self && membership)
        if (Router* router = Router::showing(this))
            router->go(QStringLiteral("/inicio"));
}

void JoinScreen::goBack() {
    goBackFrom(this);
}

} // namespace verallo
