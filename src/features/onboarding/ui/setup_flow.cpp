/*
 * Keeps the answers of a questionnaire and walks through its pages, saving each one as it is
 * confirmed. open() fills the answers from stored settings, the setters change them, and changed()
 * tells listeners to read the state again. confirm() checks the page, runs savePage() and then
 * advance(), while skip() goes directly to advance(); after the last page advance() calls
 * finish(), which records the ending and picks the next route. m_busy blocks setters, confirm()
 * and skip() during a save, and coroutines test a QPointer before touching the object after a
 * wait.
 */
#include "features/onboarding/ui/setup_flow.h"

#include "app/errors/friendly_error.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "features/account/account_keys.h"
#include "features/account/user_profile.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/data/payments_repository.h"
#include "features/products/data/product_keys.h"
#include "features/products/data/products_providers.h"

#include <QLoggingCategory>
#include <QPointer>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcSetup, "verallo.onboarding.setup")

const QString kDone = QStringLiteral("done");
// Written by open() as a provisional mark, and by finish() when no page was saved.
const QString kSkipped = QStringLiteral("skipped");

} // namespace

const QList<BusinessCategory>& businessCategories() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row holds the stored code, the visible label, the icon's code point and an ARGB
    // colour.
    static const QList<BusinessCategory> categories{
        {QStringLiteral("alimentos"), QStringLiteral("Alimentos y bodega"), 0xE547, 0xFF34C759},
        {QStringLiteral("cafeteria"), QStringLiteral("Cafetería o restaurante"), 0xE541, 0xFFFF9500},
        {QStringLiteral("ropa_calzado"), QStringLiteral("Ropa y calzado"), 0xF19E, 0xFFAF52DE},
        {QStringLiteral("belleza"), QStringLiteral("Belleza y barbería"), 0xE14E, 0xFFFF2D55},
        {QStringLiteral("farmacia_perfumeria"), QStringLiteral("Farmacia y perfumería"), 0xE550, 0xFF32ADE6},
        {QStringLiteral("ferreteria"), QStringLiteral("Ferretería"), 0xEA59, 0xFF8E8E93},
        {QStringLiteral("tecnologia"), QStringLiteral("Tecnología"), 0xE32C, 0xFF1A73FF},
        {QStringLiteral("hogar"), QStringLiteral("Hogar"), 0xE16B, 0xFFA2845E},
        {QStringLiteral("servicios"), QStringLiteral("Servicios"), 0xF10C, 0xFF5856D6},
        {QStringLiteral("mayorista"), QStringLiteral("Mayorista"), 0xEBB8, 0xFF248A3D},
        {QStringLiteral("otro"), QStringLiteral("Otro"), 0xE574, 0xFF636366},
    };
    return categories;
}

// Codes are compared exactly, case included: "hogar" is found, "Hogar" gives nothing.
std::optional<BusinessCategory> businessCategoryOf(const QString& code) {
    for (const BusinessCategory& category : businessCategories())
        if (category.code == code)
            return category;
    return std::nullopt;
}

QString setupKey(const QString& userId) {
    return kv::setup(userId).name();
}

SetupFlow::SetupFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// False in three cases: the membership has no value yet, the user has none, or the role is another
// one. Until the membership is known the flow therefore counts as having one page.
bool SetupFlow::isAdmin() const {
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    return membership && *membership && (*membership)->isAdmin();
}

QList<SetupStep> SetupFlow::steps() const {
    if (isAdmin())
        return {SetupStep::Currencies, SetupStep::Catalog, SetupStep::Cost, SetupStep::Category,
                SetupStep::Profile};
    return {SetupStep::Profile};
}

// If the role is lost at index 3, the list shrinks to one page and clamp(3, 0, 0) gives 0, the
// profile. steps() is never empty, so the upper bound cannot fall below the lower one, which
// std::clamp requires.
SetupStep SetupFlow::currentStep() const {
    const QList<SetupStep> all = steps();
    return all[std::clamp<qsizetype>(m_stepIndex, 0, all.size() - 1)];
}

// The comparison is >= so that an index beyond a shrunken list still counts as last: at index 3
// with one page, 4 >= 1 holds. With five pages only index 4 does, since 5 >= 5.
bool SetupFlow::isLastStep() const {
    return m_stepIndex + 1 >= steps().size();
}

QCoro::Task<> SetupFlow::open() {
    QPointer<SetupFlow> self(this);
    // A local pointer, so that the container can be used after a wait without going through this
    // object.
    ProviderContainer* container = &m_container;
    try {
        std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
        if (const std::optional<QString> userId = container->read(currentUserIdProvider)) {
            // Seen once is enough: the root does not open the flow again, even when it is left unfinished.
            const QString key = setupKey(*userId);
            // An existing value is kept, so reopening the flow does not turn "done" back into
            // "skipped".
            if (!(co_await db->getValue(key)))
                co_await db->setValue(key, kSkipped);
        }
        if (!self)
            co_return;
        const PaymentConfig config = co_await container->readFuture(paymentConfigProvider);
        if (!self)
            co_return;
        // Cleared only once the configuration has arrived, so a failed read leaves the list as it
        // was. Unknown codes and repeats are dropped; a repeat would survive toggleMethod(), which
        // removes one entry at a time.
        m_methods.clear();
        for (const QString& code : config.methods)
            if (payMethodOf(code) && !m_methods.contains(code))
                m_methods << code;
        m_base = config.baseCurrency;
        m_usdMode = config.usdRateMode;
        const QString method = co_await container->readFuture(costMethodProvider);
        if (!self)
            co_return;
        m_costMethod = method;
    } catch (...) {
        qCInfo(lcSetup) << "The setup flow opens with defaults: a first read failed";
    }
    if (!self)
        co_return;
    // The profile page shows what the member saved before, so that going through the flow again from the
    // settings does not put the defaults back.
    try {
        // Has a try block of its own, so the profile is still loaded when the shop's settings
        // could not be read.
        const auto& session = container->read(backendProvider)->auth().currentSession();
        if (session) {
            const UserProfile profile = UserProfile::fromMetadata(session->user.userMetadata);
            m_birthday = profile.birthday;
            m_notifyEmail = profile.notifyEmail;
            m_notifyPush = profile.notifyPush;
        }
    } catch (...) {
        qCInfo(lcSetup) << "The setup flow's profile page starts from the defaults: no session to read";
    }
    // Set after failures too; otherwise skip() would refuse forever and the user could not leave
    // the page.
    m_loaded = true;
    emit changed();
}

void SetupFlow::toggleMethod(const QString& code) {
    if (m_busy)
        return;
    // removeOne() returns false when the code is absent, and only then is it appended. From [a,
    // b], toggling a gives [b], and toggling it again gives [b, a].
    if (!m_methods.removeOne(code))
        m_methods << code;
    emit changed();
}

void SetupFlow::setCatalogAnswer(const QString& answer) {
    // The setters refuse during a save because savePage() reads the answers from the members; a
    // late change could leave the page showing something other than what was sent.
    if (m_busy)
        return;
    m_catalogAnswer = answer;
    emit changed();
}

void SetupFlow::setCostMethod(const QString& method) {
    if (m_busy)
        return;
    m_costMethod = method;
    emit changed();
}

void SetupFlow::setCategory(const QString& code) {
    if (m_busy)
        return;
    m_category = code;
    emit changed();
}

void SetupFlow::setBirthday(const QDate& date) {
    if (m_busy)
        return;
    m_birthday = date;
    emit changed();
}

void SetupFlow::setNotifyEmail(bool on) {
    if (m_busy)
        return;
    m_notifyEmail = on;
    emit changed();
}

void SetupFlow::setNotifyPush(bool on) {
    if (m_busy)
        return;
    m_notifyPush = on;
    emit changed();
}

void SetupFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

QCoro::Task<SetupOutcome> SetupFlow::confirm() {
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    if (m_busy || !membership || !*membership)
        co_return SetupOutcome{};
    // Business and page are fixed before the first wait, so a change of membership during the save
    // does not redirect it.
    const QString businessId = (*membership)->businessId();
    const SetupStep step = currentStep();
    if (step == SetupStep::Currencies && m_methods.isEmpty())
        co_return SetupOutcome{SetupOutcome::Kind::Stayed,
                               QStringLiteral("Elige al menos una forma de cobro.")};
    // Also guarantees that savePage() finds a value in m_category when it dereferences it.
    if (step == SetupStep::Category && !m_category)
        co_return SetupOutcome{SetupOutcome::Kind::Stayed,
                               QStringLiteral("Elige una categoría o salta este paso.")};

    setBusy(true);
    QPointer<SetupFlow> self(this);
    std::exception_ptr failure;
    try {
        co_await savePage(step, businessId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return SetupOutcome{};
    SetupOutcome outcome;
    if (failure) {
        outcome =
            SetupOutcome{SetupOutcome::Kind::Stayed,
                         friendlyError(failure) + QStringLiteral(" Puedes reintentar o saltar este paso.")};
    } else {
        // Must be set before advance(): on the last page that call reaches finish(), which reads
        // it to choose between "done" and "skipped".
        m_saved = true;
        outcome = co_await advance();
        if (!self)
            co_return SetupOutcome{};
    }
    // Cleared only now, so the flow also stays locked while finish() waits on the database.
    setBusy(false);
    co_return outcome;
}

// businessId is taken by value because the coroutine needs it after suspending, when a caller's
// reference might no longer be valid.
QCoro::Task<> SetupFlow::savePage(SetupStep step, QString businessId) {
    QPointer<SetupFlow> self(this);
    ProviderContainer* container = &m_container;
    BackendClient* backend = container->read(backendProvider);
    switch (step) {
    case SetupStep::Currencies: {
        const QString base = co_await container->read(paymentsRepositoryProvider)
                                 ->savePaymentSettings(businessId, m_methods, m_base, m_usdMode);
        if (self)
            m_base = base;
        // Done whether or not the flow still exists, since the settings were saved and other
        // readers of these providers need the new ones.
        container->invalidate(paymentConfigProvider);
        container->invalidate(currentRateProvider);
        break;
    }
    case SetupStep::Catalog:
        // Nothing is sent for this page. Only "si" gives true; "no", "luego" and no answer at all
        // give false.
        m_wantsCatalog = m_catalogAnswer == QStringLiteral("si");
        break;
    case SetupStep::Cost:
        co_await changeCostMethod(*container, businessId, m_costMethod);
        break;
    case SetupStep::Category:
        co_await backend
            ->rpc(QStringLiteral("set_business_profile"),
                  Json{{"p_business", sstr(businessId)}, {"p_category", sstr(*m_category)}})
            .timeout(kSaveLimit);
        break;
    case SetupStep::Profile: {
        // The fresh session that follows carries the profile, so the next opening of the flow starts from
        // what was saved here.
        co_await saveUserProfile(backend, UserProfile{m_birthday, m_notifyEmail, m_notifyPush}, kSaveLimit);
        break;
    }
    }
}

QCoro::Task<SetupOutcome> SetupFlow::skip() {
    // Before the first read the pages do not know their answers yet, nor which pages there are.
    if (m_busy || !m_loaded)
        co_return SetupOutcome{};
    // m_saved is left alone, so skipping the last page after confirming an earlier one still ends
    // as "done".
    co_return co_await advance();
}

QCoro::Task<SetupOutcome> SetupFlow::advance() {
    // The list is read again here, so a role change counts. With five pages, index 3 moves to 4
    // and index 4 finishes.
    if (m_stepIndex + 1 >= steps().size())
        co_return co_await finish();
    ++m_stepIndex;
    emit changed();
    co_return SetupOutcome{SetupOutcome::Kind::Advanced};
}

QCoro::Task<SetupOutcome> SetupFlow::finish() {
    QPointer<SetupFlow> self(this);
    ProviderContainer* container = &m_container;
    const std::optional<QString> userId = container->read(currentUserIdProvider);
    std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
    // Copied before the waits so that the ending can be stored even if the flow is destroyed
    // meanwhile.
    const bool saved = m_saved;
    bool wizardPending = false;
    try {
        wizardPending = co_await tutorialState(db, userId, kWizardTutorial) == TutorialState::Pending;
    } catch (...) {
        qCInfo(lcSetup) << "The first-run wizard's state could not be read; it is not offered now";
    }
    if (userId) {
        try {
            co_await db->setValue(setupKey(*userId), saved ? kDone : kSkipped);
        } catch (...) {
            qCInfo(lcSetup) << "The end of the setup flow could not be stored";
        }
    }
    if (!self)
        co_return SetupOutcome{};
    SetupOutcome outcome{SetupOutcome::Kind::Finished};
    // The catalogue wins over the wizard when both apply. If neither does, `next` stays empty and
    // the caller only goes to "/inicio".
    if (m_wantsCatalog)
        outcome.next = QStringLiteral("/mas/catalogo");
    else if (isAdmin() && wizardPending)
        outcome.next = QStringLiteral("/asistente-inicial");
    co_return outcome;
}

} // namespace verallo
