/*
 * Shows the team's risk alerts as a column of cards, in one of three states: a loader, an error,
 * or the data block. The constructor builds the fixed widgets once and ends with refresh(), which
 * watches the alerts provider and runs again on its changes. refresh() first chooses which of the
 * three is visible, then rebuilds the cards only if the list differs from the one last drawn.
 * reload() merely invalidates the provider; the new answer arrives through refresh().
 */
#include "features/team/ui/risk_alerts_screen.h"

#include "app/errors/friendly_error.h"
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "features/payments/ui/warning_box.h"
#include "features/team/ui/team_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr VrIcon kWarning{0xE08F};
constexpr VrIcon kCalm{0xE022};
constexpr VrIcon kOffline{0xE02A};
constexpr VrIcon kDiscounts{0xE08B};
constexpr VrIcon kReturns{0xE860};
constexpr VrIcon kCash{0xE05F};
constexpr VrIcon kWaste{0xE09D};
constexpr VrIcon kGeneral{0xE88E};

VrIcon kindIcon(const QString& kind) {
    if (kind == QLatin1String("discounts"))
        return kDiscounts;
    if (kind == QLatin1String("returns"))
        return kReturns;
    if (kind == QLatin1String("cash"))
        return kCash;
    if (kind == QLatin1String("waste"))
        return kWaste;
    // The kind is text carried by the alert, so one that is not listed above gets the general icon
    // instead of failing.
    return kGeneral;
}

ThemeColor severityColor(RiskSeverity severity) {
    switch (severity) {
    case RiskSeverity::High:
        return AppColors::danger();
    case RiskSeverity::Warn:
        return AppColors::warning();
    case RiskSeverity::Info:
        break;
    }
    // Info leaves the switch by break, so a value outside the three cases would also take the
    // accent colour. With no default label, a compiler can warn when a new severity lacks a case.
    return AppColors::accent();
}

QString severityText(RiskSeverity severity) {
    switch (severity) {
    case RiskSeverity::High:
        return QStringLiteral("Conviene revisar ya");
    case RiskSeverity::Warn:
        return QStringLiteral("Para revisar");
    case RiskSeverity::Info:
        break;
    }
    return QStringLiteral("Informativo");
}

QWidget* alertCard(const RiskAlert& alert) {
    const RiskAlertsScreen::CardText shown = RiskAlertsScreen::cardText(alert);
    // CardText carries the colour as a plain QColor, so the ThemeColor passed to the text styles
    // is fetched here from the same level.
    const ThemeColor color = severityColor(alert.level());
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* icon = new QLabel(kindIcon(alert.kind).text());
    icon->setObjectName(QStringLiteral("kind"));
    setTextStyle(icon, VrIcons::font(26), color);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    const AppTextTheme text = appTextTheme();
    auto* label = new TextBlock(shown.label, withColor(withWeight(text.labelMedium, 700), color));
    label->setObjectName(QStringLiteral("severity"));
    texts->addWidget(label);
    texts->addWidget(new TextBlock(shown.titleLine, withWeight(text.bodyLarge, 600)));
    // An alert the server sent without an explanation takes no line for it.
    auto* detail = new TextBlock(shown.detail, withSecondaryColor(text.bodyMedium));
    detail->setVisible(!shown.detail.isEmpty());
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // The last argument joins label, title line and detail into one text, such as "Para revisar:
    // título · nombre. detalle". With an empty detail it ends after the full stop and the space.
    auto* card = new KeyCard(body, {}, QMargins(16, 14, 16, 14), QMargins(),
                             shown.label + QStringLiteral(": ") + shown.titleLine + QStringLiteral(". ") +
                                 shown.detail);
    card->setObjectName(QStringLiteral("alert"));
    return card;
}

QWidget* inset(QWidget* child) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kSide, 0, kSide, 12);
    layout->addWidget(child);
    return box;
}

} // namespace

// Static and free of widgets, so the wording of a card can be had without building one;
// alertCard() takes its texts from here.
RiskAlertsScreen::CardText RiskAlertsScreen::cardText(const RiskAlert& alert) {
    return CardText{severityText(alert.level()), severityColor(alert.level()),
                    alert.title + QStringLiteral(" · ") + alert.name, alert.detail};
}

RiskAlertsScreen::RiskAlertsScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, reloadingTeamPage(QStringLiteral("Alertas del equipo"), [this] { reload(); }),
              parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("riskAlertsScreen"));
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(0, kSide, 0, 24));
    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(kOffline, QString());
    m_error->setObjectName(QStringLiteral("alertsError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);

    m_data = new QWidget;
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    m_intro =
        new ScreenIntro(QStringLiteral("alertas-equipo"), kWarning, QStringLiteral("Alertas del equipo"),
                        QStringLiteral("La app te avisa si algo raro pasa en las ventas de tus vendedores, "
                                       "como muchas anulaciones o descuentos. Solo es una señal para "
                                       "revisar."),
                        QStringLiteral("alertas"));
    bindScreenIntro(m_intro, container);
    data->addWidget(inset(m_intro));
    m_explanation =
        new WarningBox(QStringLiteral("Son señales, no acusaciones: revisa antes de concluir. Se "
                                      "comparan los últimos 30 días de cada vendedor con el promedio "
                                      "del equipo."));
    m_explanation->setObjectName(QStringLiteral("explanation"));
    data->addWidget(inset(m_explanation));
    m_empty =
        new EmptyState(kCalm, QStringLiteral("Sin alertas: tu equipo se ve tranquilo.\nSi algo raro pasa en "
                                             "las ventas, te avisamos aquí."));
    m_empty->setObjectName(QStringLiteral("alertsEmpty"));
    m_empty->setFixedHeight(300);
    data->addWidget(m_empty);
    auto* cards = new QWidget;
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(kSide, 0, kSide, 0);
    m_cardsLayout->setSpacing(10);
    data->addWidget(cards);
    column->addWidget(m_data);
    column->addStretch(1);
    // Has to come last: refresh() uses the loader, error, data and empty widgets without null
    // checks.
    refresh();
}

void RiskAlertsScreen::reload() {
    // The pull to refresh ends at once: the alerts on screen stay until the new ones arrive.
    m_watch.container().invalidate(riskAlertsProvider);
}

void RiskAlertsScreen::refresh() {
    const AsyncValue<QList<RiskAlert>> state = m_watch.watch(riskAlertsProvider);
    // An error counts only once loading is over, so a retry takes the error away: the screen shows
    // the earlier alerts if the state kept some, otherwise the loader.
    const bool failed = state.hasError() && !state.isLoading();
    const std::optional<QList<RiskAlert>>& alerts = state.valueOrNull();
    const bool firstLoad = !alerts && !failed;
    m_loader->setVisible(firstLoad);
    m_error->setVisible(failed);
    if (failed)
        m_error->setMessage(friendlyError(state.error()) +
                            QStringLiteral("\nDesliza hacia abajo para reintentar."));
    // After a failed read the cards are hidden, not deleted. m_shown still matches them, so the
    // same list coming back shows them without a rebuild.
    m_data->setVisible(!firstLoad && !failed);
    if (failed || !alerts)
        return;
    m_empty->setVisible(alerts->isEmpty());
    // m_shown is empty until the first answer and an empty optional equals no list, so the first
    // answer passes even with zero alerts. An equal list stops here, which keeps the cards and
    // does not replay their entrance.
    if (m_shown == *alerts)
        return;
    m_shown = *alerts;
    // Each card sits in its entrance animation, which goes with it.
    for (QWidget* card : m_cards)
        card->parentWidget()->deleteLater();
    // deleteLater() leaves the old cards alive until the event loop runs, but these pointers must
    // not be used again, for instance by the next refresh().
    m_cards.clear();
    for (qsizetype i = 0; i < alerts->size(); ++i) {
        QWidget* card = alertCard((*alerts)[i]);
        m_cards << card;
        // The position given to the entrance is capped at 8: the third card passes 2, the tenth
        // passes 8 instead of 9.
        m_cardsLayout->addWidget(new FadeSlideIn(card, int(std::min<qsizetype>(i, 8))));
    }
}

} // namespace verallo
