/*
 * Builds the help page once and afterwards replaces only its list. A search edit or a membership
 * change leads to refresh(), which works out the role and the query and calls rebuildList() when
 * either differs from what is shown. The search field and the support card live outside the list,
 * so typing never destroys the field being typed in. The accessors find rows and sections by
 * walking the current list's widgets, so they follow each rebuild without a record of their own.
 */
#include "features/help/ui/help_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/external_link.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/open_location.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "app/ui/tour_target.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/config/env.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/account/problem_report.h"
#include "features/help/data/help_topics.h"
#include "features/help/ui/help_row.h"
#include "features/help/ui/help_topic_sheet.h"
#include "features/tour/ui/tour_run.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kTourIcon{0xE080};
constexpr VrIcon kTasksIcon{0xE050};
constexpr VrIcon kTutorialIcon{0xE061};
constexpr VrIcon kNewsIcon{0xE051};

const QString kStartHere = QString::fromUtf8("Empieza aquí");

// The label doubles as the accessible name, while `name` becomes the object name and has to be
// Latin-1.
QPushButton* outlined(const QString& label, const char* name) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setAccessibleName(label);
    return button;
}

// Wraps `child` in a box of its own so that it can have margins that differ from its neighbours'
// in the same layout.
QWidget* inset(QWidget* child, const QMargins& margins) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return box;
}

} // namespace

// The order matters: the first refresh() comes last because rebuildList() needs m_listLayout to
// put the list in, and m_search and m_support to chain the Tab order.
HelpScreen::HelpScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Ayuda")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("helpScreen"));

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_search = new HubSearchField;
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setHint(QString::fromUtf8("Busca: vender, turno, fiado…"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Buscar en la ayuda"));
    pageLayout->addWidget(inset(m_search, QMargins(16, 8, 16, 12)));

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 16);
    bodyLayout->setSpacing(0);
    // Holds the place above the support card; each rebuilt list goes into this layout and so never
    // lands below the card.
    m_listLayout = new QVBoxLayout;
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(m_listLayout);
    m_support = buildSupportCard();
    bodyLayout->addWidget(inset(m_support, QMargins(16, 0, 16, 0)));
    // Takes up the spare height, so a short result stays at the top and the support card follows
    // it directly.
    bodyLayout->addStretch(1);
    pageLayout->addWidget(verticalScroll(body), 1);
    // The search stays over the list that scrolls.
    addBody(new VrColumn(page, kColumnWidth));

    connect(m_search, &HubSearchField::textChanged, this, [this] { refresh(); });
    refresh();
}

QList<HelpRow*> HelpScreen::startRows() const {
    if (!m_start || m_start->isHidden())
        return {};
    return m_start->findChildren<HelpRow*>();
}

// The start rows are HelpRows inside the same list, so they are left out by ancestry. During a
// search m_start is null and every row found is a topic.
QList<HelpRow*> HelpScreen::topicRows() const {
    QList<HelpRow*> rows;
    if (!m_list)
        return rows;
    for (HelpRow* row : m_list->findChildren<HelpRow*>())
        if (!m_start || !m_start->isAncestorOf(row))
            rows << row;
    return rows;
}

// Section names are not stored; they are read back from the object names rebuildList() gives, by
// cutting the 8 characters of "section:". The prefix must stay the same in both places. The start
// group has another name and is skipped.
QStringList HelpScreen::shownSections() const {
    QStringList names;
    if (!m_list)
        return names;
    for (const GroupedSection* section : m_list->findChildren<GroupedSection*>())
        if (section != m_start)
            names << section->objectName().mid(QStringLiteral("section:").size());
    return names;
}

// Takes the focus to the search only the first time the page is shown; when it is shown again, for
// example on returning from a page above it, the focus is left alone.
void HelpScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Runs for each change of the text or of the watched membership, and also fills the page the first
// time.
void HelpScreen::refresh() {
    // While the membership loads the user counts as a seller.
    const std::optional<Membership> shop =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = shop && shop->isAdmin();
    const QString query = helpQuery(m_search->text());
    // Skips the rebuild when nothing visible would change, such as an edit after which helpQuery()
    // gives the same text. The test of m_list lets the first call through, when there is no list
    // yet.
    if (m_list && m_shownAdmin == admin && m_shownQuery == query)
        return;
    m_shownAdmin = admin;
    m_shownQuery = query;
    rebuildList();
}

// Replaces the whole list from m_shownAdmin and the search text. refresh() must have stored the
// role and the query first, as an empty m_shownQuery decides whether the start group appears.
void HelpScreen::rebuildList() {
    ProviderContainer* scope = &m_watch.container();
    const bool admin = m_shownAdmin.value_or(false);
    if (m_list) {
        // The old list is taken out and hidden at once, so it is not seen beside the new one, but
        // deleted later, when control is back in the event loop: a row of it may still be running
        // its tap handler.
        m_listLayout->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
    }
    // Both are plain pointers to children of the old list and would dangle once it is deleted.
    // They stay null unless this pass creates the widgets again.
    m_start = nullptr;
    m_empty = nullptr;
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (m_shownQuery.isEmpty()) {
        // These handlers capture the container and not the screen, so the container has to outlive
        // the rows.
        QList<QWidget*> rows;
        rows << new HelpRow(kTourIcon, std::nullopt, QStringLiteral("Ver el tour otra vez"),
                            QString::fromUtf8("Te muestro para qué sirve cada botón de la app"), [scope] {
                                fireAndForget(startTour(*scope, tourSteps()), lcApp(),
                                              QStringLiteral("the tour started from the help"));
                            });
        rows << new HelpRow(kTasksIcon, std::nullopt, QString::fromUtf8("¿Qué quieres hacer?"),
                            QString::fromUtf8("Elige lo que necesitas y te digo cómo, paso a paso"),
                            [scope] { openLocation(*scope, QStringLiteral("/mas/que-hacer")); });
        rows << new HelpRow(kTutorialIcon, std::nullopt, QStringLiteral("Ver tutorial"),
                            QStringLiteral("Un recorrido corto por la app"),
                            [scope] { openLocation(*scope, QStringLiteral("/tutorial")); });
        // The list of what changed since the user last looked had no way in of its own.
        rows << new HelpRow(kNewsIcon, std::nullopt, QStringLiteral("Lo nuevo para ti"),
                            QString::fromUtf8("Lo que cambió desde la última vez que miraste"),
                            [scope] { openLocation(*scope, QStringLiteral("/novedades")); });
        auto* start = new GroupedSection(rows, true, kStartHere);
        start->setObjectName(QStringLiteral("startHere"));
        m_start = start;
        layout->addWidget(start);
    }

    // The role filter applies during a search too, so a seller's query does not bring up a topic
    // that listedTopics() keeps for admins.
    const QList<HelpTopic> listed = listedTopics(m_search->text(), admin);
    if (listed.isEmpty()) {
        m_empty = new EmptyState(VrIcons::search,
                                 QString::fromUtf8("No encontramos ese tema.\nPrueba con otra palabra o "
                                                   "escríbenos abajo."));
        m_empty->setObjectName(QStringLiteral("noTopic"));
        layout->addWidget(m_empty);
    }
    // The outer loop sets the order of the sections, the inner one keeps the order of the topics
    // within each. A topic is shown only if its section is one that helpSections() gives.
    for (const QString& section : helpSections()) {
        QList<QWidget*> rows;
        for (const HelpTopic& topic : listed) {
            if (topic.section != section)
                continue;
            // The handler outlives `listed`, which ends with this function, so it keeps a copy of
            // the id and looks the topic up again when tapped.
            const QString id = topic.id;
            rows << new HelpRow(topic.icon,
                                topic.tint ? std::optional<ThemeColor>(topic.tint()) : std::nullopt,
                                topic.title, topic.summary, [this, id] { openTopic(id); });
        }
        // A section with no match is left out whole, so a search leaves no heading without rows.
        if (rows.isEmpty())
            continue;
        auto* group = new GroupedSection(rows, true, section);
        // shownSections() depends on this prefix.
        group->setObjectName(QStringLiteral("section:") + section);
        layout->addWidget(group);
    }
    m_list = list;
    m_listLayout->addWidget(list);
    // The rows made again come after the support card in the window's order; Tab goes down the page.
    chainTabs({m_search, list, m_support});
}

void HelpScreen::openTopic(const QString& id) {
    openHelpTopicSheet(this, m_watch.container(), id);
}

// Built once, by the constructor. The addresses are read from Env here, so each label and the
// action behind it use the same value for as long as the page lives.
QWidget* HelpScreen::buildSupportCard() {
    ProviderContainer* scope = &m_watch.container();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    const AppTextTheme text = appTextTheme();
    column->addWidget(new TextBlock(QString::fromUtf8("¿Sigues con dudas? Escríbenos"), text.titleMedium));
    column->addWidget(new TextBlock(QStringLiteral("Te respondemos lo antes posible."),
                                    withSecondaryColor(text.bodyMedium)));

    m_problem = new KeyButton({.label = QString::fromUtf8("Tengo un problema aquí"),
                               .onPressed = [scope] { reportProblem(*scope); },
                               .expand = true});
    m_problem->setObjectName(QStringLiteral("reportProblem"));
    column->addSpacing(4);
    column->addWidget(m_problem);

    const QString email = Env::supportEmail();
    m_email = outlined(email, "supportEmail");
    // The message is shown on the screen, so after the copy it is checked that the screen still
    // exists.
    QPointer<HelpScreen> self(this);
    connect(m_email, &QPushButton::clicked, this, [self, scope, email] {
        scope->read(textShareTargetsProvider)->copy(email);
        if (self)
            showMessage(self, QStringLiteral("Correo copiado. Pégalo en tu app de correo."));
    });
    column->addWidget(m_email);

    const QString phone = Env::supportWhatsApp();
    m_whatsApp = outlined(QStringLiteral("WhatsApp: ") + phone, "supportWhatsApp");
    TourTarget::attach(m_whatsApp, QStringLiteral("help.whatsapp"));
    connect(m_whatsApp, &QPushButton::clicked, this,
            [scope, phone] { openExternalLink(*scope, whatsAppLink({}, phone)); });
    column->addWidget(m_whatsApp);

    auto* socials = new QHBoxLayout;
    socials->setSpacing(10);
    m_instagram = outlined(QStringLiteral("Instagram"), "supportInstagram");
    m_facebook = outlined(QStringLiteral("Facebook"), "supportFacebook");
    connect(m_instagram, &QPushButton::clicked, this,
            [scope] { openExternalLink(*scope, QUrl(Env::supportInstagramUrl())); });
    connect(m_facebook, &QPushButton::clicked, this,
            [scope] { openExternalLink(*scope, QUrl(Env::supportFacebookUrl())); });
    socials->addWidget(m_instagram, 1);
    socials->addWidget(m_facebook, 1);
    column->addLayout(socials);

    // The card gets no tap handler of its own; the buttons inside it act.
    auto* card = new KeyCard(content, nullptr, QMargins(), QMargins());
    card->setObjectName(QStringLiteral("supportCard"));
    return card;
}

} // namespace verallo
