/*
 * Puts a screen's content behind the check of who runs the platform. The constructor only lays out
 * two bars and the pages for the check's states; the derived screen then calls start(). From there
 * each change of the watched provider runs refresh(), which sets m_shown, makes the body if it is
 * due, and shows the matching bar and page.
 */
#include "features/platform_admin/ui/platform_admin_frame.h"

#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/verallo_loader.h"
#include "features/account/platform_admin.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kNoAccess{0xE057};

} // namespace

QWidget* loaderPage() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

// refresh() is not called here, so no body is made before the derived screen has finished its own
// set-up.
PlatformAdminFrame::PlatformAdminFrame(ProviderContainer& container, QString title,
                                       std::function<QWidget*()> makeBody, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_makeBody(std::move(makeBody)),
      m_titled(new HubPageBar(container, std::move(title))), m_untitled(new HubPageBar(container, QString())),
      m_pages(new QStackedWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titled);
    layout->addWidget(m_untitled);
    layout->addWidget(m_pages, 1);
    m_checking = loaderPage();
    m_checking->setObjectName(QStringLiteral("checking"));
    m_denied = new EmptyState(
        kNoAccess, QString::fromUtf8("Esta sección es solo para la administración de la plataforma."));
    m_denied->setObjectName(QStringLiteral("denied"));
    m_failed = new EmptyState(kNoAccess, QStringLiteral("No tienes acceso a esto."));
    m_failed->setObjectName(QStringLiteral("failed"));
    for (QWidget* page : {m_checking, m_denied, m_failed})
        m_pages->addWidget(page);
    // Both bars stay hidden until the first refresh() picks one; otherwise the two would show
    // together.
    m_titled->hide();
    m_untitled->hide();
}

// The title shows only while checking and with the body; a refused or failed check gets the bar
// without one.
HubPageBar* PlatformAdminFrame::bar() const {
    return m_shown == Shown::Checking || m_shown == Shown::Body ? m_titled : m_untitled;
}

void PlatformAdminFrame::refresh() {
    // Watching, not just reading, is what makes later changes of the answer run refresh() again.
    const AsyncValue<bool> admin = m_watch.watch(isPlatformAdminProvider);
    // Asked again for another user: what the last one could see stays hidden until the answer.
    if (admin.isLoading())
        m_shown = Shown::Checking;
    else if (admin.hasError())
        m_shown = Shown::Failed;
    else
        m_shown = admin.valueOrNull().value_or(false) ? Shown::Body : Shown::Denied;
    // Made once and then kept: if the check runs again and allows the user again, the same body
    // returns with its state. For a user who is never allowed it is not built at all.
    if (m_shown == Shown::Body && !m_body) {
        m_body = m_makeBody();
        m_pages->addWidget(m_body);
    }
    // A failed check keeps a bar, though without a title: the page still needs its way back.
    m_titled->setVisible(bar() == m_titled);
    m_untitled->setVisible(bar() == m_untitled);
    // m_body is set whenever the Body case is reached, because the block above has just seen to
    // it.
    switch (m_shown) {
    case Shown::Checking:
        m_pages->setCurrentWidget(m_checking);
        break;
    case Shown::Denied:
        m_pages->setCurrentWidget(m_denied);
        break;
    case Shown::Failed:
        m_pages->setCurrentWidget(m_failed);
        break;
    case Shown::Body:
        m_pages->setCurrentWidget(m_body);
        break;
    }
}

} // namespace verallo
