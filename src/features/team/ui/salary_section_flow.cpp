/*
 * Turns the salary status provider into the texts of the member cards, and sends a salary or a
 * payment held by a dialog's form to the team repository. Whoever shows the section reads the
 * state again at each changed(), because it is taken from the provider and not copied here. Both
 * writes take the same path: membership, the form's own check, the repository call, then
 * refreshSalaries, whose invalidation of the status leads back to changed(). A payment also needs
 * an id from the settings before it is sent, and gives it up after the answer, so the order of the
 * steps in pay matters.
 */
#include "features/team/ui/salary_section_flow.h"

#include "app/errors/friendly_error.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/payments/data/payment_config.h"
#include "features/payments/data/payments_providers.h"
#include "features/team/data/salary_reminders.h"
#include "features/team/team_keys.h"

#include <QUuid>

namespace verallo {

namespace {

// The separator keeps the two ids apart: without it "a" with "bc" and "ab" with "c" would share
// one key.
QString idKey(const QString& businessId, const QString& userId) {
    return businessId + QLatin1Char(':') + userId;
}

// The member's kept payment id, or a new one kept before anything is sent with it.
QCoro::Task<QString> keptOrNewId(std::shared_ptr<AppDatabase> db, QString businessId, QString userId) {
    const SettingKey<std::optional<QString>> key = kv::salaryPendingPayment(businessId, userId);
    if (const std::optional<QString> kept = co_await key.read(*db))
        co_return *kept;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The write is awaited before the id is handed out. If it throws, the caller gets no id, so no
    // payment leaves with one that a restart would forget.
    co_await key.write(*db, id);
    co_return id;
}

// An error whose search text holds RATE_MISSING gets a text that names the currency and where to
// enter its rate, for example "Falta la tasa del USD para convertir la comisión..."; other errors
// get the general friendly text.
QString failureText(const std::exception_ptr& error, const QString& currency) {
    if (errorSearchText(error).contains(QLatin1String("RATE_MISSING")))
        return QStringLiteral("Falta la tasa del ") + currency +
               QStringLiteral(" para convertir la comisión. Escríbela en Más → Monedas y pagos.");
    return friendlyError(error);
}

} // namespace

SalarySectionFlow::SalarySectionFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_subscriptions.push_back(
        container.listen(salaryStatusProvider, [this](const auto&) { emit changed(); }));
}

SalarySectionFlow::Content SalarySectionFlow::content() const {
    const AsyncValue<QList<SalaryStatus>> status = m_container.read(salaryStatusProvider);
    // A failure that is being read again does not count as an error: the list stays if there is an
    // older value, otherwise the loader shows. Once the failure is settled it wins over an older
    // value, because it is tested first.
    if (status.hasError() && !status.isLoading())
        return Content::Error;
    if (!status.hasValue())
        return Content::Loading;
    return Content::List;
}

QString SalarySectionFlow::errorText() const {
    const AsyncValue<QList<SalaryStatus>> status = m_container.read(salaryStatusProvider);
    if (!status.hasError())
        return {};
    return friendlyError(status.error()) + QStringLiteral("\nDesliza hacia abajo para reintentar.");
}

QList<SalaryStatus> SalarySectionFlow::rows() const {
    return m_container.read(salaryStatusProvider).valueOrNull().value_or(QList<SalaryStatus>{});
}

// The singular cases are tested before the general ones, so the last line is reached with 2 or
// more. Negating the days drops the sign: -3 gives "atrasado 3 días".
QString SalarySectionFlow::whenText(int days) {
    if (days == 0)
        return QStringLiteral("hoy");
    if (days == 1)
        return QStringLiteral("mañana");
    if (days == -1)
        return QStringLiteral("atrasado 1 día");
    if (days < -1)
        return QStringLiteral("atrasado ") + QString::number(-days) + QStringLiteral(" días");
    return QStringLiteral("en ") + QString::number(days) + QStringLiteral(" días");
}

SalaryCard SalarySectionFlow::cardOf(const SalaryStatus& row) {
    SalaryCard card;
    card.name = row.name;
    card.hasSalary = row.hasSalary();
    // Without a salary the card holds just the name, and even an owed commission is left off.
    // Returning here also protects the dereference of payEvery below, which relies on hasSalary()
    // implying a cadence.
    if (!card.hasSalary)
        return card;
    card.amountLine = Money::cur(row.salaryAmount.value_or(Decimal(0)), row.salaryCurrency) +
                      QStringLiteral(" · ") + cadenceLabel(*row.payEvery);
    const int days = row.daysUntilDue.value_or(0);
    const std::optional<QDate> payDay = row.payDate();
    card.nextLine = QStringLiteral("Próximo pago: ") +
                    (payDay ? spanishWeekdayShortDay(*payDay) : QString()) + QStringLiteral(" · ") +
                    whenText(days);
    // For example -1 is Late, 0 and 1 are Soon, and 2 is Later; strong covers Late and Soon
    // together.
    card.due = days < 0 ? SalaryDue::Late : days <= 1 ? SalaryDue::Soon : SalaryDue::Later;
    card.strong = days <= 1;
    if (row.owedCommissionCup > Decimal(0))
        card.commissionLine = QStringLiteral("Comisión pendiente: ") + Money::cup(row.owedCommissionCup);
    return card;
}

SalaryEditForm SalarySectionFlow::editForm(const SalaryStatus& row) const {
    return SalaryEditForm(row, salaryToday());
}

QCoro::Task<SalaryWriteOutcome> SalarySectionFlow::saveSalary(SalaryEditForm form) {
    // The outcome built by default is Skipped with an empty message.
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        co_return SalaryWriteOutcome{};
    // The form answers with either the text of what to fix or the change to send, and a refusal
    // returns before the repository is called.
    std::variant<QString, SalaryChange> read = form.read();
    if (const QString* refusal = std::get_if<QString>(&read))
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Invalid, *refusal};
    // The flow may be destroyed during the wait, so what follows reaches the container through
    // this local pointer and touches no member. The container itself must outlive the call.
    ProviderContainer* container = &m_container;
    try {
        co_await container->read(teamRepositoryProvider)
            ->setSalary(membership->businessId(), std::get<SalaryChange>(std::move(read)));
    } catch (...) {
        qCInfo(lcSalaries).noquote() << "salary not saved:" << errorLogText(std::current_exception());
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Failed,
                                     friendlyError(std::current_exception())};
    }
    refreshSalaries(*container);
    co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Saved, {}};
}

QCoro::Task<std::optional<SalaryPayForm>> SalarySectionFlow::payForm(SalaryStatus row) {
    if (!loadedMembership(m_container))
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    auto config = m_container.readFuture(paymentConfigProvider);
    PaymentConfig payments;
    try {
        payments = co_await config;
    } catch (...) {
        // The configuration falls back to the default by itself; a failure here means the flow went.
        qCInfo(lcSalaries).noquote() << "payment configuration not read:"
                                     << errorLogText(std::current_exception());
        co_return std::nullopt;
    }
    if (alive.expired())
        co_return std::nullopt;
    // The rate stays empty when the configuration has none for the salary's currency, and the form
    // is opened all the same.
    std::optional<Decimal> rate;
    if (const std::optional<RateInfo> info = payments.rateOf(row.salaryCurrency))
        rate = info->value;
    co_return SalaryPayForm(std::move(row), payments.baseCurrency, rate);
}

// Overlapping calls for one member wait for the same lookup; two separate ones could both find no
// kept id and make two. A lookup that ended in an error is replaced, while a running or finished
// one is reused.
QCoro::Task<QString> SalarySectionFlow::pendingPaymentId(QString businessId, QString userId) {
    const QString key = idKey(businessId, userId);
    auto found = m_ids.find(key);
    if (found == m_ids.end() || (found->second.isReady() && found->second.hasError()))
        found = m_ids
                    .insert_or_assign(key, SharedFuture<QString>::start(keptOrNewId(
                                               m_container.read(databaseProvider), businessId, userId)))
                    .first;
    // The copy keeps the result reachable during the wait, when the map entry may be erased by pay
    // or go with the flow.
    const SharedFuture<QString> id = found->second;
    co_return co_await id;
}

QCoro::Task<SalaryWriteOutcome> SalarySectionFlow::pay(SalaryPayForm form) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        co_return SalaryWriteOutcome{};
    std::variant<QString, SalaryPaymentRequest> read = form.read();
    if (const QString* refusal = std::get_if<QString>(&read))
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Invalid, *refusal};
    SalaryPaymentRequest payment = std::get<SalaryPaymentRequest>(std::move(read));
    // What the steps after the waits need is copied or taken now, since the flow may be gone by
    // then. The shared pointer keeps the database at hand for releasing the id even in that case.
    const QString business = membership->businessId();
    const QString currency = payment.currency;
    const QString user = payment.userId;
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
    SalaryPaymentAnswer answer;
    // The id lookup is inside the try as well: if the settings cannot be read or written, the
    // outcome is Failed and nothing is sent.
    try {
        payment.id = co_await pendingPaymentId(business, user);
        answer = co_await container->read(teamRepositoryProvider)->paySalary(business, payment);
    } catch (...) {
        // The id stays kept: the next attempt sends it again.
        qCInfo(lcSalaries).noquote() << "salary payment not registered:"
                                     << errorLogText(std::current_exception());
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Failed,
                                     failureText(std::current_exception(), currency)};
    }
    try {
        co_await kv::salaryPendingPayment(business, user).write(*db, std::nullopt);
    } catch (...) {
        // Paid all the same; a kept id is answered with this same payment if it is ever sent again.
        qCWarning(lcSalaries).noquote()
            << "paid salary's id not released:" << errorLogText(std::current_exception());
    }
    // The finished lookup still holds the paid id, so without this erase the member's next payment
    // would be sent with it.
    if (!alive.expired())
        m_ids.erase(idKey(business, user));
    refreshSalaries(*container);
    QString message = QStringLiteral("Pago de ") + Money::cur(answer.amount, answer.currency) +
                      QStringLiteral(" guardado.");
    // With a next date the message reads, for example, "Pago de 12.000 CUP guardado. Próximo pago:
    // martes 15 dic."; without one it ends after "guardado."
    if (answer.nextPayDate)
        message += QStringLiteral(" Próximo pago: ") + spanishWeekdayShortDay(*answer.nextPayDate) +
                   QLatin1Char('.');
    co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Saved, message};
}

void refreshSalaries(ProviderContainer& container) {
    // The payments are kept per user, so the user ids are collected from the status before it is
    // invalidated. With no status loaded there are no ids, and just the three shared providers are
    // invalidated.
    const QList<SalaryStatus> rows =
        container.read(salaryStatusProvider).valueOrNull().value_or(QList<SalaryStatus>{});
    for (const SalaryStatus& row : rows)
        container.invalidate(salaryPaymentsProvider(row.userId));
    container.invalidate(salaryStatusProvider);
    container.invalidate(salaryDueProvider);
    container.invalidate(salaryReminderProvider);
}

} // namespace verallo
