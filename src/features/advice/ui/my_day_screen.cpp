/*
 * Builds the day's summary as one scrolling column and keeps it in step with four providers:
 * membership, brief, salary count and alert count. The constructor creates the fixed widgets once;
 * refresh() then shows, hides and rewrites them from the provider states, and showActions() is the
 * one place that replaces widgets later. reload() changes no widget itself: it invalidates the
 * brief, and the new state comes back through m_watch into refresh(). share() reads that same
 * brief again when it is called, so it needs no copy kept on the screen.
 */
#include "features/advice/ui/my_day_screen.h"

#include "app/notifications/text_share_sheet.h"
#include "app/router/open_location.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/help_note.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/team/data/risk_alerts.h"
#include "features/team/data/salary_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr int kDot = 16;
constexpr VrIcon kIntroIcon{0xE026};
constexpr VrIcon kOffline{0xE02A};
constexpr VrIcon kRefreshIcon{0xE5D5};
constexpr VrIcon kChevron{0xE01A};
constexpr VrIcon kCheck{0xE022};
constexpr VrIcon kSalary{0xE05F};
constexpr VrIcon kAlerts{0xE08F};
constexpr VrIcon kShare{0xE80D};

QLabel* glyph(VrIcon icon, const ThemeColor& color, int size = 24) {
    auto* label = new QLabel(icon.text());
    label->setObjectName(QStringLiteral("icon"));
    setTextStyle(label, VrIcons::font(size), color);
    return label;
}

// A tappable card: its icon, its text (and a subtitle) and, when it leads somewhere, a chevron.
KeyCard* rowCard(VrIcon icon, const ThemeColor& color, const QString& title, const QString& subtitle,
                 std::function<void()> onTap) {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(glyph(icon, color), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleBlock = new TextBlock(title, withWeight(text.bodyLarge, 600));
    titleBlock->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleBlock);
    if (!subtitle.isEmpty())
        texts->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    // Taken before onTap is moved into the card below, since a moved-from function can no longer
    // be tested reliably. An empty handler, as the calm card passes, gives a card without a
    // chevron.
    const bool leads = bool(onTap);
    if (leads)
        row->addWidget(glyph(kChevron, AppColors::secondaryLabel(), 20), 0, Qt::AlignVCenter);
    // The card gets its texts joined as one label, for example "Toca pagar salarios. Mira quién y
    // cuánto en Salario y comisiones"; without a subtitle it is the title alone.
    QString label = title;
    if (!subtitle.isEmpty())
        label += QStringLiteral(". ") + subtitle;
    return new KeyCard(body, std::move(onTap), QMargins(16, 14, 16, 14), QMargins(), label);
}

} // namespace

// Green leaves the switch and shares the final return, so a value outside the enum also ends in
// the success colour. With no default case, compilers can warn when a new light is added and not
// handled here.
ThemeColor lightColor(Light light) {
    switch (light) {
    case Light::Red:
        return AppColors::danger();
    case Light::Yellow:
        return AppColors::warning();
    case Light::Green:
        break;
    }
    return AppColors::success();
}

// Follows the same cases as lightColor(), and refresh() uses both on the same title, so a new
// light needs a branch in each.
QString lightTitle(Light light) {
    switch (light) {
    case Light::Red:
        return QStringLiteral("Hay que actuar");
    case Light::Yellow:
        return QStringLiteral("Atención");
    case Light::Green:
        break;
    }
    return QStringLiteral("Todo en orden");
}

// The equal fixed sides are what make the ellipse in paintEvent() a circle.
LightDot::LightDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(kDot, kDot);
}

// update() only queues a repaint, so the new colour appears once control returns to the event
// loop.
void LightDot::setLight(Light light) {
    m_light = light;
    update();
}

// The colour is looked up at paint time and not stored, so each repaint uses what the theme gives
// at that moment.
void LightDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightColor(m_light).current());
    painter.drawEllipse(rect());
}

// refresh() dereferences the widgets created here, so the explicit call stands last, when every
// pointer is set. That first call also starts the provider watches.
MyDayScreen::MyDayScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("myDayScreen"));
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 8, kSide, 24);
    column->setSpacing(12);

    m_refresh = new IconButton(kRefreshIcon, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(40, 40);
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    // The default context would cover the whole window. This one limits the key to when the focus
    // is on this screen or a widget inside it.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { reload(); });
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    top->addWidget(m_refresh);
    column->addLayout(top);

    // The loader, the two notices and m_data share this column, and refresh() leaves exactly one
    // of the four visible.
    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    // Shown when the answer arrived but holds no brief; m_error below is for a request that
    // failed.
    m_none = new EmptyState(kOffline, QStringLiteral("Este resumen necesita internet y solo lo ve el dueño o "
                                                     "administrador."));
    m_none->setObjectName(QStringLiteral("briefNone"));
    m_none->setFixedHeight(300);
    column->addWidget(m_none);
    m_error = new EmptyState(kOffline, QStringLiteral("Este resumen necesita internet.\nConéctate y desliza "
                                                      "hacia abajo para intentarlo de nuevo."));
    m_error->setObjectName(QStringLiteral("briefError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);

    // Everything that needs a brief goes inside this widget, so a single setVisible() covers it
    // all.
    m_data = new QWidget;
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(12);
    m_intro =
        new ScreenIntro(QStringLiteral("tu-dia"), kIntroIcon, QStringLiteral("Tu día"),
                        QStringLiteral("Un resumen corto de cómo va hoy tu negocio y qué te conviene hacer "
                                       "ahora. Toca cada aviso para ir directo."),
                        QStringLiteral("tu-dia"));
    bindScreenIntro(m_intro, container);
    data->addWidget(m_intro);

    auto* dayBody = new QWidget;
    auto* day = new QVBoxLayout(dayBody);
    day->setContentsMargins(0, 0, 0, 0);
    day->setSpacing(8);
    auto* lightRow = new QHBoxLayout;
    lightRow->setSpacing(10);
    m_dot = new LightDot;
    lightRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_lightTitle = new TextBlock(QString(), withWeight(text.titleMedium, 700));
    m_lightTitle->setObjectName(QStringLiteral("light"));
    lightRow->addWidget(m_lightTitle, 1, Qt::AlignVCenter);
    day->addLayout(lightRow);
    m_headline = new TextBlock(QString(), text.bodyLarge);
    m_headline->setObjectName(QStringLiteral("headline"));
    day->addWidget(m_headline);
    // Caption, figure and note are grouped so that they disappear together on a day without sales.
    m_profitBox = new QWidget;
    auto* profit = new QVBoxLayout(m_profitBox);
    profit->setContentsMargins(0, 4, 0, 0);
    profit->setSpacing(2);
    profit->addWidget(
        new TextBlock(QStringLiteral("Ganancia estimada de hoy"), withSecondaryColor(text.bodySmall)));
    m_profit = new TextBlock(QString(), soraStyle(text.headlineSmall, 28, -0.4));
    m_profit->setObjectName(QStringLiteral("profit"));
    profit->addWidget(m_profit);
    m_profitNote = new HelpNote(QStringLiteral("Ganancia = lo que vendiste menos lo que te costó."));
    m_profitNote->setObjectName(QStringLiteral("profitNote"));
    profit->addWidget(m_profitNote);
    day->addWidget(m_profitBox);
    m_owedNote = new HelpNote(QStringLiteral("Fiado = lo que te deben tus clientes y aún no te han pagado."));
    m_owedNote->setObjectName(QStringLiteral("owedNote"));
    day->addWidget(m_owedNote);
    auto* dayCard =
        new KeyCard(dayBody, {}, QMargins(18, 16, 18, 16), QMargins(), QString(), KeyCardKind::Hero);
    dayCard->setObjectName(QStringLiteral("dayCard"));
    data->addWidget(dayCard);

    auto* heading = new TextBlock(QStringLiteral("Qué hacer ahora"), withWeight(text.titleMedium, 700));
    heading->setObjectName(QStringLiteral("actionsHeading"));
    data->addWidget(heading);
    // The action cards come and go, so they have a layout of their own: cards added later still
    // land between the heading and the calm card, not at the end of the page.
    auto* actions = new QWidget;
    m_actionsLayout = new QVBoxLayout(actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(10);
    data->addWidget(actions);
    m_calm = rowCard(kCheck, AppColors::success(), QStringLiteral("Nada urgente por ahora. Sigue así."),
                     QString(), {});
    m_calm->setObjectName(QStringLiteral("calm"));
    data->addWidget(m_calm);
    // The tap handlers keep this plain pointer, so the container must outlive the cards.
    ProviderContainer* scope = &container;
    m_salary = rowCard(kSalary, AppColors::warning(), QStringLiteral("Toca pagar salarios"),
                       QStringLiteral("Mira quién y cuánto en Salario y comisiones"),
                       [scope] { openLocation(*scope, QStringLiteral("/mas/comisiones")); });
    m_salary->setObjectName(QStringLiteral("salaryDue"));
    data->addWidget(m_salary);
    m_alerts = rowCard(kAlerts, AppColors::warning(),
                       QStringLiteral("Hay alertas del equipo para revisar con calma"), QString(),
                       [scope] { openLocation(*scope, QStringLiteral("/mas/alertas")); });
    m_alerts->setObjectName(QStringLiteral("teamAlerts"));
    data->addWidget(m_alerts);
    m_waste = new TextBlock(QString(), withSecondaryColor(text.bodyMedium));
    m_waste->setObjectName(QStringLiteral("waste"));
    data->addWidget(m_waste);
    m_share = new KeyButton({.label = QStringLiteral("Enviar resumen por WhatsApp"),
                             .onPressed = [this] { share(); },
                             .icon = kShare,
                             .variant = KeyVariant::Secondary,
                             .expand = true});
    m_share->setObjectName(QStringLiteral("share"));
    data->addWidget(m_share);
    column->addWidget(m_data);
    column->addStretch(1);

    QScrollArea* scroll = verticalScroll(body);
    new PullToRefresh(scroll, [this] { reload(); });
    outer->addWidget(new VrColumn(scroll, kColumnWidth));
    refresh();
}

// Falls back to a generic name while no membership is loaded, so the shared text always has
// something to call the shop.
QString MyDayScreen::shopName() const {
    if (const std::optional<Membership> membership = loadedMembership(m_watch.container()))
        return membership->name();
    return QStringLiteral("mi negocio");
}

// Returns null and opens nothing when there is no brief. The value is an optional inside an
// optional, and value_or() folds "no answer yet" and "answered without a brief" into the same
// empty result.
SoftDialog* MyDayScreen::share() {
    const std::optional<Brief> brief =
        m_watch.container().read(briefProvider).valueOrNull().value_or(std::nullopt);
    if (!brief)
        return nullptr;
    // Built once, so the sheet and the WhatsApp link carry the same text.
    const QString text = brief->whatsapp(shopName());
    return openTextShare(this, m_watch.container(),
                         TextShare{QStringLiteral("Enviar resumen"), text, QStringLiteral("mi-dia.txt"),
                                   whatsAppLink(text), QStringLiteral("Abrir en WhatsApp")});
}

void MyDayScreen::reload() {
    // Only the brief: the salary and alert counts keep their own refreshes.
    m_watch.container().invalidate(briefProvider);
}

// The four watches run before the early return, so a screen still waiting for its brief also
// follows the membership and both counts.
void MyDayScreen::refresh() {
    // Watched only to follow its changes; the value is not used here, and shopName() looks the
    // membership up itself.
    m_watch.watch(membershipProvider);
    const AsyncValue<std::optional<Brief>> state = m_watch.watch(briefProvider);
    // A count that has not arrived is taken as 0, which keeps the salary card hidden until a real
    // number says otherwise.
    const int salaries = m_watch.watch(salaryDueCountProvider).valueOrNull().value_or(0);
    const int alerts = m_watch.watch(riskAlertsCountProvider);
    // An error counts only once no request is running. During a retry after a failure hasError()
    // and isLoading() are both true, so failed is false: the loader shows if there is no value, or
    // the earlier content if there is one.
    const bool failed = state.hasError() && !state.isLoading();
    // The outer optional is empty until something has been answered; the inner one is empty when
    // the answer holds no brief. Testing only the outer one would lead to dereferencing a missing
    // brief further down.
    const std::optional<std::optional<Brief>>& value = state.valueOrNull();
    const bool loading = !value && !failed;
    const bool answered = !failed && value && value->has_value();
    m_loader->setVisible(loading);
    m_error->setVisible(failed);
    m_none->setVisible(!failed && value && !value->has_value());
    m_data->setVisible(answered);
    // The widgets keep their previous texts here, which does not show because m_data is hidden.
    if (!answered)
        return;
    const Brief& brief = **value;
    const Light light = brief.light();
    m_dot->setLight(light);
    m_lightTitle->setText(lightTitle(light));
    m_lightTitle->setStyle(withColor(withWeight(appTextTheme().titleMedium, 700), lightColor(light)));
    m_headline->setText(brief.headline());
    m_profitBox->setVisible(brief.sales > 0);
    m_profit->setText(Money::cup(brief.profit()));
    m_owedNote->setVisible(brief.owedCount > 0);
    showActions(brief.actions());
    m_salary->setVisible(salaries > 0);
    m_alerts->setVisible(alerts > 0);
    // Zero waste hides the line; the text is still written so that it is right whenever the line
    // is visible.
    m_waste->setVisible(brief.waste.sign() > 0);
    m_waste->setText(QStringLiteral("Merma de hoy: ") + Money::cup(brief.waste));
}

// Replaces the cards only when the list differs from the one shown, so a refresh caused by, say,
// the salary count leaves the cards and their keyboard focus alone. m_shownActions starts without
// a value, which equals no list, not even an empty one, so the first call always passes the check.
void MyDayScreen::showActions(const QList<BriefAction>& actions) {
    m_calm->setVisible(actions.isEmpty());
    if (m_shownActions == actions)
        return;
    m_shownActions = actions;
    // Deletion waits for the event loop because a refresh could start from a card's own tap
    // handler. The list is cleared right away, so actionCards() never returns a card that is about
    // to go.
    for (KeyCard* card : m_actionCards)
        card->deleteLater();
    m_actionCards.clear();
    ProviderContainer* scope = &m_watch.container();
    for (const BriefAction& action : actions) {
        // Copied because the handler runs long after this loop, when the list that action refers
        // to may be gone.
        const QString route = action.route;
        KeyCard* card = rowCard(action.icon, AppColors::accent(), action.text, QString(),
                                [scope, route] { openLocation(*scope, route); });
        card->setObjectName(QStringLiteral("action"));
        m_actionsLayout->addWidget(card);
        m_actionCards << card;
    }
}

} // namespace verallo
