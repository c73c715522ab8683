/*
 * Shows the business band, the list of settings sections and the sign-out row, and keeps their
 * changing texts up to date. build() makes the widgets and stores guarded pointers to them;
 * refresh() reads the watched providers and writes the business name and the sign-out footer. The
 * watcher calls refresh() on changes, and build() calls it last, because the widgets it makes
 * start without those texts. Signing out asks first, using the pending count that refresh()
 * stored.
 */
#include "features/settings/ui/settings_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dot_grid.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/settings_row.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/more/ui/menu_row.h"
#include "features/more/ui/themed_body.h"
#include "features/products/data/products_providers.h"
#include "features/settings/data/settings_sections.h"

#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

// The band at the top: "TU NEGOCIO" over the business name, on the faint dots.
QWidget* businessBand(TextBlock*& name) {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("businessBand"));
    auto* stack = new QStackedLayout(band);
    // StackAll shows both layers at once. The texts are added first and stay the current widget,
    // which Qt keeps on top, so the dots lie behind them.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(4);
    TextStyle label = withSecondaryColor(withWeight(appTextTheme().labelMedium, 600));
    // Widely spaced small capitals, as a caption over the name.
    label.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    column->addWidget(new TextBlock(QStringLiteral("TU NEGOCIO"), label));
    name = new TextBlock(QString(), appTextTheme().headlineSmall, 1);
    name->setObjectName(QStringLiteral("businessName"));
    column->addWidget(name);
    stack->addWidget(texts);
    stack->addWidget(new DotGrid);
    return band;
}

} // namespace

int pendingOperations(ProviderWatcher& watch) {
    // Without a value yet the list is empty and the count is 0. Operations with another status are
    // left out: three in the list with two of them pending give 2.
    const QList<OutboxOp> ops = watch.watch(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>());
    return int(std::count_if(ops.begin(), ops.end(),
                             [](const OutboxOp& op) { return op.status == OutboxStatus::Pending; }));
}

SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QString::fromUtf8("Configuración")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("settingsScreen"));
    m_body = new ThemedBody([this] { return build(); });
    addBody(m_body);
    refresh();
}

// The label belongs to the body, so the name is empty while no body exists.
QString SettingsScreen::businessName() const {
    return m_business ? m_business->text() : QString();
}

QWidget* SettingsScreen::build() {
    ProviderContainer& container = m_watch.container();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(8);
    // The band returns its label through a reference to a plain pointer, which a QPointer member
    // cannot bind to; hence the local variable.
    TextBlock* name = nullptr;
    layout->addWidget(businessBand(name));
    m_business = name;

    QList<QWidget*> rows;
    for (const SettingsSection& section : settingsSections())
        rows << menuItem(container, MenuEntry{section.icon, section.tint, section.title,
                                              settingsSectionRoute(section.id), section.subtitle,
                                              RowKind::Plain, QString()});
    auto* sections = new GroupedSection(rows, true);
    sections->setObjectName(QStringLiteral("sections"));
    layout->addWidget(sections);

    m_signOut =
        new SettingsRow(SettingsRowSpec{{}, {}, QString::fromUtf8("Cerrar sesión"), {}, 0, false, true, true},
                        [this] { fireAndForget(signOut(), lcAuth(), QStringLiteral("signing out")); });
    // The group starts with an empty footer, which refresh() replaces with the text for the
    // current count.
    m_signOutGroup = new GroupedSection({m_signOut}, true, std::nullopt, QString());
    m_signOutGroup->setObjectName(QStringLiteral("signOutGroup"));
    layout->addWidget(m_signOutGroup);
    layout->addStretch(1);
    refresh();
    return new VrColumn(verticalScroll(column), kColumnWidth);
}

void SettingsScreen::refresh() {
    // Two cases become one here: no value from the provider yet, and a value that says there is no
    // membership. Both show "Verallo" as the name.
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    // Stored even when no body exists, since signOut() and pendingCount() read it without looking
    // at the widgets.
    m_pending = pendingOperations(m_watch);
    if (m_business)
        m_business->setText(membership ? membership->name() : QStringLiteral("Verallo"));
    if (m_signOutGroup)
        m_signOutGroup->setFooter(signOutFooter(m_pending));
}

// The warning uses the count as it stands when the question opens. The screen may be deleted while
// the dialog waits, so it is tested before its watcher is used, and nothing of the screen is used
// once signing out has finished.
QCoro::Task<> SettingsScreen::signOut() {
    QPointer<SettingsScreen> self(this);
    const bool yes =
        co_await confirm(this, ConfirmSpec{QString::fromUtf8("¿Cerrar sesión?"), signOutWarning(m_pending),
                                           QStringLiteral("Cancelar"), QString::fromUtf8("Cerrar sesión")});
    if (!yes || !self)
        co_return;
    co_await m_watch.container().read(backendProvider)->auth().signOut();
}

} // namespace verallo
