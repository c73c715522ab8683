#include "features/shifts/ui/shift_screen.h"

#include "app/errors/friendly_error.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_loader.h"
#include "core/providers.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/ui/open_card.h"
#include "features/shifts/ui/open_card_flow.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"
#include "features/shifts/ui/start_card.h"
#include "features/shifts/ui/team_section.h"

#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

} // namespace

ShiftScreen::ShiftScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Turno y caja"),
               .buttons = {refreshBarButton([this] { refreshData(); })},
               .onRefresh = [this] { refreshData(); }},
              parent),
      m_watch(container, this, [this] { refresh(); }), m_cardHolder(new QVBoxLayout),
      m_teamHolder(new QVBoxLayout), m_refresh(barButton(0)) {
    setObjectName(QStringLiteral("shiftScreen"));

    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(0, 8, 0, 24));
    auto* intro = new ScreenIntro(
        QStringLiteral("turno"), shift_icons::till, QStringLiteral("Turno y caja"),
        QStringLiteral(
            "Aquí abres tu turno cuando empiezas a vender y lo cierras al terminar. Al cerrar, cuentas el "
            "dinero que tienes y la app te dice si cuadra."),
        QStringLiteral("iniciar-turno"));
    m_intro = intro;
    addIntro(layout, intro, QMargins(16, 0, 16, 12));
    m_cardHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_cardHolder);
    m_teamHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_teamHolder);
    layout->addStretch(1);
    refresh();
}

void ShiftScreen::refreshData() {
    // The list of the screen ends its refresh at once: both reload behind what is shown. The shift is read
    // again in place: a start or close on its way keeps its controller and its outcome.
    m_watch.container().notifier(shiftProvider).reload();
    m_watch.container().invalidate(teamShiftsProvider);
}

void ShiftScreen::showFace(QWidget* face) {
    if (face == m_face)
        return;
    QWidget* focused = window()->focusWidget();
    const bool hadKeys = m_face && focused && m_face->isAncestorOf(focused);
    SoftDialog* dialog = nullptr;
    for (QWidget* each = focused; each && !dialog; each = each->parentWidget())
        dialog = qobject_cast<SoftDialog*>(each);
    if (m_face) {
        m_cardHolder->removeWidget(m_face);
        m_face->deleteLater();
    }
    m_start = nullptr;
    m_open = nullptr;
    m_loader = nullptr;
    m_failure = nullptr;
    m_face = face;
    m_cardHolder->addWidget(face);
    // A card started or closed from the keyboard: the keys go on in the card that took its place, not to
    // wherever the window puts them when the control that had them goes.
    if (hadKeys)
        focusFirstIn(face);
    // A dialog up meanwhile (the closed shift's summary) may have nothing to give the keys back to when it
    // closes, since what had them went with the card: they go to the card that took its place.
    if (dialog && m_face)
        connect(dialog, &SoftDialog::closed, this, [this] {
            if (m_face && !window()->focusWidget())
                focusFirstIn(m_face);
        });
}

void ShiftScreen::refresh() {
    const auto membership = m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const AsyncValue<std::optional<ShiftInfo>> shift = m_watch.watch(shiftProvider);
    ProviderContainer& container = m_watch.container();
    shift.when(
        [&](const std::optional<ShiftInfo>& open) {
            if (!open) {
                if (!m_start) {
                    auto* card = new StartCard(container);
                    showFace(card);
                    m_start = card;
                }
                return 0;
            }
            if (m_open) {
                if (m_open->flow()->shift() != *open || !shift.isLoading())
                    m_open->setShift(*open);
            } else {
                auto* card = new OpenCard(container, *open);
                showFace(card);
                m_open = card;
            }
            return 0;
        },
        [&] {
            if (!m_loader) {
                auto* box = new QWidget;
                auto* layout = new QVBoxLayout(box);
                layout->setContentsMargins(0, 24, 0, 24);
                layout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
                showFace(box);
                m_loader = box;
            }
            return 0;
        },
        [&](std::exception_ptr error) {
            const QString text = friendlyError(error);
            if (!m_failure || m_failureText != text) {
                auto* empty = new EmptyState(shift_icons::offline, text);
                empty->setMinimumHeight(260);
                showFace(empty);
                m_failure = empty;
                m_failureText = text;
            }
            return 0;
        });

    const bool admin = membership && membership->isAdmin();
    if (admin && !m_team) {
        m_team = new TeamSection(container);
        m_teamHolder->addWidget(m_team);
    } else if (!admin && m_team) {
        m_teamHolder->removeWidget(m_team);
        m_team->deleteLater();
        m_team = nullptr;
    }
    // Top to bottom, whichever of the card and the team section was made first.
    chainTabs({m_refresh, m_intro, m_face, m_team});
}

} // namespace verallo
