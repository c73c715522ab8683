#include "features/onboarding/ui/tutorial_flow.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/onboarding/data/tutorial_progress.h"

#include <QLoggingCategory>

#include <algorithm>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcTutorial, "verallo.onboarding.tutorial")

} // namespace

const QList<TutorialSlide>& generalSlides() {
    static const QList<TutorialSlide> slides{
        {false,
         QStringLiteral(
             "Toca «Nueva venta», elige los productos y cobra. Funciona sin internet: se envía cuando "
             "vuelve la conexión."),
         0xE01C, QStringLiteral("Vender")},
        {true,
         QStringLiteral(
             "Agrega tus productos. Cuando llegue mercancía, anótala y la cantidad se actualiza sola."),
         0xE064, QStringLiteral("Productos e inventario")},
        {false,
         QStringLiteral(
             "Si alguien te paga después, elige «A cobrar» al vender. Luego lo cobras en «Por cobrar»."),
         0xE026, QStringLiteral("Fiado y cobros pendientes")},
        {true, QStringLiteral("Mira cuánto vendiste y cuánto ganaste, sin hacer cuentas a mano."), 0xE01D,
         QStringLiteral("Mis números")},
        {false,
         QStringLiteral(
             "Toca la lupa del menú para buscar lo que necesitas. El botón «Ayuda» te explica cada paso."),
         0xE05A, QStringLiteral("Ayuda y búsqueda")},
    };
    return slides;
}

const QList<TutorialSlide>& newsSlides() {
    static const QList<TutorialSlide> slides{
        {false,
         QStringLiteral(
             "Nuevo «Modo sencillo» con menos botones y menús más claros. También está «Mis números», "
             "con la meta del día."),
         0xE080, QStringLiteral("Más fácil de usar")},
        {true, QStringLiteral("Ahora puedes poner fotos a tu catálogo y compartirlo en tus redes sociales."),
         0xE07A, QStringLiteral("Catálogo y redes sociales")},
        {false,
         QStringLiteral("La app suena y vibra al cobrar. Puedes apagarlo o cambiarlo en Configuración."),
         0xE082, QStringLiteral("Sonido y vibración")},
    };
    return slides;
}

QList<TutorialSlide> slidesFor(bool newsOnly, bool isAdmin) {
    QList<TutorialSlide> shown;
    for (const TutorialSlide& slide : newsOnly ? newsSlides() : generalSlides())
        if (isAdmin || !slide.adminOnly)
            shown << slide;
    return shown;
}

TutorialFlow::TutorialFlow(ProviderContainer& container, bool newsOnly, QObject* parent)
    : QObject(parent), m_container(container), m_newsOnly(newsOnly) {}

QList<TutorialSlide> TutorialFlow::slides() const {
    const auto membership = m_container.read(membershipProvider);
    const bool admin = membership.hasValue() && membership.value() && membership.value()->isAdmin();
    return slidesFor(m_newsOnly, admin);
}

bool TutorialFlow::isLastPage() const {
    return m_page >= slides().size() - 1;
}

void TutorialFlow::setPage(int page) {
    const int clamped = std::clamp(page, 0, std::max(0, int(slides().size()) - 1));
    if (clamped == m_page)
        return;
    m_page = clamped;
    emit changed();
}

void TutorialFlow::next() {
    setPage(m_page + 1);
}

QCoro::Task<TutorialExit> TutorialFlow::finish(bool full) {
    if (!m_newsOnly) {
        ProviderContainer* container = &m_container;
        const bool skipped = m_page < slides().size() - 1;
        if (const std::optional<QString> userId = container->read(currentUserIdProvider)) {
            try {
                co_await markTutorial(container->read(databaseProvider), *userId, skipped);
            } catch (...) {
                qCInfo(lcTutorial) << "The end of the tutorial could not be stored";
            }
        }
        container->invalidate(tutorialStateProvider(kGeneralTutorial));
    }
    co_return TutorialExit{full};
}

} // namespace verallo
