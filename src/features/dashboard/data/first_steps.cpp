/*
 * Keeps the first-steps card's flags in memory and turns them, with the facts a caller passes in,
 * into a checklist. load() has to finish before isShown() can answer true. hide() and
 * setInviteDone() change their flag, emit changed() and only then start the write, so listeners do
 * not wait for the database. open() leads to the step's page and, for a step that reloads, comes
 * back through load(), which emits changed() again.
 */
#include "features/dashboard/data/first_steps.h"

#include "core/async/fire_and_forget.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "features/dashboard/dashboard_keys.h"
#include "features/onboarding/data/tutorial_progress.h"

#include <QPointer>

namespace verallo {

namespace {

// Has to equal the number of rows view() puts in `counted`: isShown() takes the counted steps as
// finished once `done` reaches it.
constexpr int kCounted = 3;

// Takes its arguments by value, so the coroutine holds its own reference to the database until the
// write ends, even if the flow is destroyed first.
QCoro::Task<> store(std::shared_ptr<AppDatabase> db, SettingKey<bool> key, bool value) {
    co_await key.write(*db, value);
}

} // namespace

FirstStepsFlow::FirstStepsFlow(std::shared_ptr<AppDatabase> db, std::optional<QString> userId,
                               HomeNavigation navigation, QObject* parent)
    : QObject(parent), m_db(std::move(db)), m_userId(std::move(userId)), m_navigation(std::move(navigation)) {
}

QCoro::Task<> FirstStepsFlow::load() {
    // The flow may be destroyed during any wait below, so `self` is tested after each one before a
    // member is touched; the database and the user id are copied into the frame for the same
    // reason.
    QPointer<FirstStepsFlow> self(this);
    std::shared_ptr<AppDatabase> db = m_db;
    const std::optional<QString> userId = m_userId;
    try {
        const bool hidden = co_await kv::firstStepsHidden.read(*db);
        if (!self)
            co_return;
        m_hidden = hidden;
        const TutorialState setup = co_await tutorialState(db, userId, kWizardTutorial);
        if (!self)
            co_return;
        m_setupDone = setup != TutorialState::Pending;
        const bool invite = co_await kv::firstStepsInvite.read(*db);
        if (!self)
            co_return;
        m_inviteDone = invite;
    } catch (...) {
        // What was read stands; the card shows what it knows rather than nothing.
        qCWarning(lcDatabase).noquote() << "first steps not read:" << errorLogText(std::current_exception());
        if (!self)
            co_return;
    }
    // Reached after a failed read too. If the very first read of a new flow fails, the flags are
    // all still false and the card appears with the invitation undone.
    m_loaded = true;
    emit changed();
}

bool FirstStepsFlow::isShown(const FirstStepsFacts& facts) const {
    if (!m_loaded || m_hidden)
        return false;
    const FirstStepsView shown = view(facts);
    // The optional steps also keep the card up: with 3 of 3 counted steps done and a rate set, it
    // stays until the invitation is done.
    return shown.done < kCounted || !facts.hasRate || !m_inviteDone;
}

FirstStepsView FirstStepsFlow::view(const FirstStepsFacts& facts) const {
    FirstStepsView view;
    // Row order matters, as the first undone row becomes the next step. A product on record ticks
    // the setup row even while the assistant is still pending.
    view.counted = {
        {QStringLiteral("Configura tu negocio"), m_setupDone || facts.hasProducts,
         QStringLiteral("/configuracion-inicial"), FirstStep::Open::PushThenReload},
        {QStringLiteral("Agrega tu primer producto"), facts.hasProducts, QStringLiteral("/productos/nuevo"),
         FirstStep::Open::PushThenReload},
        {QStringLiteral("Haz tu primera venta"), facts.hasSale, QStringLiteral("/venta"),
         FirstStep::Open::Switch},
    };
    view.rate = {QStringLiteral("Pon el precio del dólar"), facts.hasRate, QStringLiteral("/mas/tasa"),
                 FirstStep::Open::Push};
    view.invite = {QStringLiteral("Invita a un vendedor"), m_inviteDone, QStringLiteral("/mas/usuarios"),
                   FirstStep::Open::Push};
    // With products but no sale, rows 0 and 1 are done, so `done` is 2, `next` is 2 and the label
    // reads "Siguiente: haz tu primera venta". Once `next` is set, later undone rows leave it
    // alone.
    for (qsizetype i = 0; i < view.counted.size(); ++i) {
        if (view.counted[i].done)
            ++view.done;
        else if (view.next < 0)
            view.next = int(i);
    }
    if (view.next >= 0)
        view.nextLabel = QStringLiteral("Siguiente: ") + view.counted[view.next].text.toLower();
    return view;
}

void FirstStepsFlow::hide() {
    m_hidden = true;
    emit changed();
    fireAndForget(store(m_db, kv::firstStepsHidden, true), lcDatabase(),
                  QStringLiteral("keeping the first steps hidden"));
}

void FirstStepsFlow::setInviteDone(bool done) {
    m_inviteDone = done;
    emit changed();
    fireAndForget(store(m_db, kv::firstStepsInvite, done), lcDatabase(),
                  QStringLiteral("keeping the invitation step"));
}

void FirstStepsFlow::open(const FirstStep& step) {
    switch (step.open) {
    case FirstStep::Open::Switch:
        // Calling an empty std::function throws, so without a `go` the tap does nothing.
        if (m_navigation.go)
            m_navigation.go(step.location);
        return;
    case FirstStep::Open::Push:
    case FirstStep::Open::PushThenReload:
        fireAndForget(openAndReload(step), lcApp(), QStringLiteral("opening a first step"));
        return;
    }
}

// The step is taken by value because the reference given to open() may not outlive the page.
QCoro::Task<> FirstStepsFlow::openAndReload(FirstStep step) {
    QPointer<FirstStepsFlow> self(this);
    // Kept in this frame: the flow, and the function it holds, may go while the page is open.
    const std::function<QCoro::Task<>(QString)> push = m_navigation.push;
    if (!push)
        co_return;
    co_await push(step.location);
    if (self && step.open == FirstStep::Open::PushThenReload)
        co_await load();
}

} // namespace verallo
