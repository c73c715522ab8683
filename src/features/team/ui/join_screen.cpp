#include "features/team/ui/join_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/team_keys.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

QCoro::Task<> keepInvite(std::shared_ptr<AppDatabase> db, QString code) {
    try {
        co_await db->setValue(kv::pendingInvite.name(), code);
    } catch (...) {
        // The user can open the invitation link again.
        qCWarning(lcDatabase).noquote() << "invitation not kept:" << errorLogText(std::current_exception());
    }
}

} // namespace

JoinScreen::JoinScreen(ProviderContainer& container, QString code, QWidget* parent)
    : QWidget(parent), m_code(std::move(code)) {
    setObjectName(QStringLiteral("joinScreen"));
    fireAndForget(keepInvite(container.read(databaseProvider), m_code), lcDatabase(),
                  "keeping the invitation");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(QStringLiteral("Invitación: %1").arg(m_code));
    layout->addWidget(label);
}

} // namespace verallo
