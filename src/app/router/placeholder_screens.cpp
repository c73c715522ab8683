#include "app/router/placeholder_screens.h"

#include "app/router/app_routes.h"
#include "app/router/way_back.h"
#include "app/ui/key_button.h"
#include "app/ui/verallo_loader.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "features/accessibility/accessibility_screen.h"
#include "features/auth/login_screen.h"
#include "features/more/legal_screen.h"
#include "features/onboarding/first_run_wizard_screen.h"
#include "features/onboarding/location_required_screen.h"
#include "features/onboarding/membership_error_screen.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/onboarding/setup_flow_screen.h"
#include "features/onboarding/tutorial_screen.h"
#include "features/team/join_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Whether the pages of `pattern` show inside the navigation shell (its branches and their children).
bool isInShell(const QString& pattern) {
    // These roots repeat the shell branches of the route table, so a new branch has to be added
    // here too, or its placeholder pages would show a back button inside the shell.
    for (const char* root : {"/inicio", "/venta", "/productos", "/inventario", "/mas", "/ventas"}) {
        const QString branch = QString::fromLatin1(root);
        // The slash is added before comparing so that only true children match: "/ventas" begins
        // with "/venta" but not with "/venta/", and counts only through its own root.
        if (pattern == branch || pattern.startsWith(branch + QLatin1Char('/')))
            return true;
    }
    return false;
}

ScreenBuilder placeholder(const QString& pattern) {
    // The pattern is captured by value because the builder outlives this call. The page is named
    // after the pattern, while its text is the matched location.
    return [pattern](ProviderContainer&, const RouteMatch& match) -> QWidget* {
        return new PlaceholderPage(pattern, match.location);
    };
}

std::vector<std::pair<QString, ScreenBuilder>> makeTable() {
    std::vector<std::pair<QString, ScreenBuilder>> table;
    // Entries are appended without looking for an earlier one of the same pattern, so duplicates
    // are allowed and the later one wins in screenFor.
    const auto add = [&table](const QString& pattern, ScreenBuilder builder = {}) {
        table.emplace_back(pattern, builder ? std::move(builder) : placeholder(pattern));
    };
    add(QStringLiteral("/login"), [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
        LoginScreenOptions options;
        // The push callback runs after this builder has returned, so it holds a pointer to the
        // container, which must outlive the login screen. The router is read only when something
        // is pushed.
        ProviderContainer* scope = &container;
        options.push = [scope](const QString& location) {
            SharedFuture<std::optional<QVariant>>::start(scope->read(routerProvider)->push(location));
        };
        return new LoginScreen(*container.read(backendProvider), container.read(databaseProvider), options);
    });
    // Shared by the top-level page and the one under "/mas", so both patterns show the same
    // screen.
    const auto legal = [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
        return new LegalScreen(container);
    };
    add(QStringLiteral("/legal"), legal);
    add(QStringLiteral("/sin-datos"), [](ProviderContainer& container, const RouteMatch&) {
        return new MembershipErrorScreen(container, nullptr);
    });
    add(QStringLiteral("/unirse/:code"), [](ProviderContainer& container, const RouteMatch& match) {
        return new JoinScreen(container, match.param(QStringLiteral("code")));
    });
    add(QStringLiteral("/novedades"));
    add(QStringLiteral("/tutorial"), [](ProviderContainer& container, const RouteMatch& match) {
        // Only the exact value "1" selects the news; a missing parameter or another value opens
        // the general tutorial.
        return new TutorialScreen(container, match.query(QStringLiteral("novedades")) == QStringLiteral("1"));
    });
    add(QStringLiteral("/configuracion-inicial"),
        [](ProviderContainer& container, const RouteMatch&) { return new SetupFlowScreen(container); });
    add(QStringLiteral("/ubicacion-obligatoria"), [](ProviderContainer& container, const RouteMatch&) {
        return new LocationRequiredScreen(container, nullptr);
    });
    add(QStringLiteral("/asistente-inicial"),
        [](ProviderContainer& container, const RouteMatch&) { return new FirstRunWizardScreen(container); });
    add(QStringLiteral("/bienvenida"), [](ProviderContainer& container, const RouteMatch&) {
        return new OnboardingScreen(container, nullptr);
    });
    add(QStringLiteral("/admin/comentarios"));
    add(QStringLiteral("/admin/estadisticas"));
    add(QStringLiteral("/cargando"), [](ProviderContainer&, const RouteMatch&) { return makeLoadingPage(); });
    add(QStringLiteral("/inicio"));
    add(QStringLiteral("/venta"));
    add(QStringLiteral("/productos"));
    add(QStringLiteral("/productos/nuevo"));
    add(QStringLiteral("/productos/:id"));
    add(QStringLiteral("/inventario"));
    add(QStringLiteral("/inventario/recibir"));
    add(QStringLiteral("/inventario/conteo"));
    add(QStringLiteral("/inventario/:id"));
    add(QStringLiteral("/mas"));
    add(QStringLiteral("/ventas"));
    // These children all start as placeholders. To give one a real screen, add an entry with a
    // builder after this loop; an entry placed before it would be hidden by the placeholder.
    for (const char* child : {"historial",
                              "sincronizacion",
                              "plataforma",
                              "personalizar",
                              "monedas",
                              "tasa",
                              "usuarios",
                              "configuracion",
                              "impresora",
                              "legal",
                              "cuenta",
                              "comentarios",
                              "vendedores",
                              "turno",
                              "ipv",
                              "asistente",
                              "precios",
                              "costo",
                              "clientes",
                              "comisiones",
                              "mi-salario",
                              "proveedores",
                              "ayuda",
                              "que-hacer",
                              "novedades",
                              "alertas",
                              "mermas",
                              "por-cobrar",
                              "mis-numeros",
                              "grupo/:id",
                              "ajustes/:id",
                              "exportar",
                              "catalogo",
                              "catalogo/personalizar",
                              "catalogo/entrega",
                              "pedidos",
                              "avisos",
                              "pronto/:titulo"})
        add(QStringLiteral("/mas/") + QString::fromUtf8(child));
    // The loop above has already added a placeholder for "/mas/legal". Coming later, this entry is
    // the one screenFor finds; "/mas/letra" has just this one entry.
    add(QStringLiteral("/mas/legal"), legal);
    add(QStringLiteral("/mas/letra"),
        [](ProviderContainer& container, const RouteMatch&) { return new AccessibilityScreen(container); });
    return table;
}

} // namespace

PlaceholderPage::PlaceholderPage(QString pattern, QString location, QWidget* parent)
    : QWidget(parent), m_pattern(std::move(pattern)) {
    setObjectName(QStringLiteral("placeholder:") + m_pattern);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("placeholderText"));
    // The location can hold text someone typed, so it is shown literally and markup in it is not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(location);
    layout->addWidget(label);
    // Inside the shell no button is made and m_back stays null, so code that uses backButton() has
    // to allow for that.
    if (!isInShell(m_pattern)) {
        auto* back = new KeyButton({.label = QStringLiteral("Volver"), .variant = KeyVariant::Quiet});
        back->setObjectName(QStringLiteral("back"));
        // Adding the button to the layout makes it a child of this page, so the captured pointer
        // stays valid for as long as the button exists.
        back->setOnPressed([this] { goBackFrom(this); });
        layout->addWidget(back, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        m_back = back;
    }
}

const std::vector<std::pair<QString, ScreenBuilder>>& screenTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const auto table = makeTable();
    return table;
}

ScreenBuilder screenFor(const QString& pattern) {
    // The last entry of a pattern wins, so a built screen added after its placeholder replaces it.
    const auto& table = screenTable();
    // A pattern found nowhere gets a placeholder of its own instead of an empty builder.
    // "/productos/:id/estadisticas", for one, has no entry and ends up there.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->first == pattern)
            return it->second;
    return placeholder(pattern);
}

QWidget* makeLoadingPage() {
    // The page has no parent yet; whoever asks for it must place it in a layout or take ownership.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* layout = new QVBoxLayout(page);
    // Equal stretches above and below the loader keep it centred vertically at any height.
    layout->addStretch(1);
    layout->addWidget(new VeralloLoader(VeralloSize::Large, std::nullopt, page), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

} // namespace verallo
