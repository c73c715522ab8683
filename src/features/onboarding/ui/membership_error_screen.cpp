/*
 * Shown when the membership fails to load, with a button to try again, one to sign out and a line
 * of technical detail. refresh() watches the membership and is also the watcher's callback, so a
 * new state updates the detail line and the retry button's loading mark. retry() therefore touches
 * no widget: it invalidates the membership and leaves the display to follow.
 */
#include "features/onboarding/ui/membership_error_screen.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/providers.h"
#include "features/onboarding/data/business_setup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kCloudOffIcon{0xE02A};
constexpr int kColumnWidth = 420;

} // namespace

// Cuts at the first line feed and then trims, which also removes the carriage return of a Windows
// line ending: "timeout\r\nat host" gives "timeout". Text without a line feed is kept whole, and
// text that begins with one gives an empty string.
QString firstLine(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return (end < 0 ? text : text.left(end)).trimmed();
}

MembershipErrorScreen::MembershipErrorScreen(ProviderContainer& container, Router*, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }) {
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    auto* column = new QWidget;
    column->setMaximumWidth(kColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* icon = new QLabel(kCloudOffIcon.text());
    // Keeps the label from guessing whether its text is rich text.
    icon->setTextFormat(Qt::PlainText);
    setTextStyle(icon, VrIcons::font(64), AppColors::secondaryLabel());
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);
    layout->addWidget(new TextBlock(QStringLiteral("No pudimos cargar tu negocio"),
                                    soraStyle(text.headlineSmall, 22, -0.3), 0, Qt::AlignHCenter));
    layout->addSpacing(10);
    layout->addWidget(new TextBlock(QStringLiteral("Revisa tu conexión a internet e inténtalo de nuevo. Tus "
                                                   "ventas guardadas no se pierden."),
                                    withSecondaryColor(text.bodyMedium), 0, Qt::AlignHCenter));
    layout->addSpacing(24);
    m_retry = new KeyButton(
        {.label = QStringLiteral("Reintentar"), .onPressed = [this] { retry(); }, .expand = true});
    m_retry->setObjectName(QStringLiteral("retry"));
    layout->addWidget(m_retry);
    layout->addSpacing(8);
    m_signOut = new KeyButton({.label = QStringLiteral("Cerrar sesión"),
                               .onPressed = [this] { signOut(); },
                               .variant = KeyVariant::Quiet,
                               .expand = true});
    m_signOut->setObjectName(QStringLiteral("signOut"));
    layout->addWidget(m_signOut);
    layout->addSpacing(16);
    m_detail = new TextBlock(QString(), withSecondaryColor(text.bodySmall), 4, Qt::AlignHCenter);
    m_detail->setObjectName(QStringLiteral("detail"));
    layout->addWidget(m_detail);

    // The column takes the stretch until it reaches its maximum width of 420; the room left over
    // goes to both sides and keeps it centred. The stretches in `outer` do the same vertically.
    auto* centre = new QHBoxLayout;
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    outer->addLayout(centre);
    outer->addStretch(1);
    // The first call starts the watching as well as filling in the detail, so it comes after the
    // widgets it writes to have been made.
    refresh();
}

void MembershipErrorScreen::retry() {
    m_watch.container().invalidate(membershipProvider);
}

void MembershipErrorScreen::signOut() {
    signOutOf(m_watch.read(backendProvider));
}

// The error and the loading state are read separately, so neither is taken to rule out the other.
// The text is cleared as well as hidden when there is no error, so no old detail stays in the
// line.
void MembershipErrorScreen::refresh() {
    const auto membership = m_watch.watch(membershipProvider);
    m_detail->setVisible(membership.hasError());
    m_detail->setText(membership.hasError()
                          ? QStringLiteral("Detalle técnico: ") + firstLine(membership.errorText())
                          : QString());
    m_retry->setLoading(membership.isLoading());
}

} // namespace verallo
