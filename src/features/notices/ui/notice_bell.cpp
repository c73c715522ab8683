#include "features/notices/ui/notice_bell.h"

#include "app/router/open_location.h"

namespace verallo {

namespace {

constexpr VrIcon kBell{0xE00F};

} // namespace

NoticeBell::NoticeBell(ProviderContainer& container, QWidget* parent)
    : IconButton(kBell, 24, QStringLiteral("Notificaciones"), parent), m_container(container) {
    setObjectName(QStringLiteral("noticeBell"));
    setFixedSize(48, 48);
    connect(this, &QToolButton::clicked, this, [this] { openLocation(m_container, kNoticesLocation); });
}

} // namespace verallo
