#include "features/team/ui/join_screen.h"

#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/providers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

QCoro::Task<> keepInvite(std::shared_ptr<AppDatabase> db, QString code) {
    try {
        co_await db->setValue(kv::pendingInvite, code);
    } catch (...) {
    }
}

} // namespace

JoinScreen::JoinScreen(ProviderContainer& container, QString code, QWidget* parent)
    : QWidget(parent), m_code(std::move(code)) {
    setObjectName(QStringLiteral("joinScreen"));
    SharedFuture<void>::start(keepInvite(container.read(databaseProvider), m_code));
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
