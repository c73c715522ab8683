/*
 * Shows a seller's salary, its due date, the commission and the payments received, all taken from
 * mySalaryProvider. A change of the provider leads to refresh(), which chooses between loader,
 * error and data, and showSalary() then builds the blocks of the data anew. Reloading only
 * invalidates the provider; the new value arrives by the same path. The helpers for the due date
 * share one signed count of days: negative is overdue, 0 is today and positive is still to come.
 */
#include "features/team/ui/my_salary_screen.h"

#include "app/errors/friendly_error.h"
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/team/ui/salary_history_sheet.h"
#include "features/team/ui/team_page.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr VrIcon kSavings{0xE2EB};
constexpr VrIcon kOffline{0xE02A};

// Reads salaryAmount and payEvery without testing them, so it is to be called only when
// hasSalary() holds, as showSalary() does. `days` must be the distance from today to `payDay`,
// because the due line prints both.
QWidget* salaryCardOf(const MySalary& salary, const QDate& payDay, int days) {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new TextBlock(QStringLiteral("Tu salario"), withSecondaryColor(text.bodySmall)));
    auto* amount = new TextBlock(Money::cur(*salary.salaryAmount, salary.salaryCurrency),
                                 soraStyle(text.headlineSmall, 28, -0.4));
    amount->setObjectName(QStringLiteral("amount"));
    column->addWidget(amount);
    column->addWidget(new TextBlock(cadenceLabel(*salary.payEvery), text.bodyMedium));
    // The line is bold from the day before onwards: 1, 0 and every overdue count get weight 700,
    // while 2 or more get 400.
    auto* due =
        new TextBlock(mySalaryDueLine(payDay, days),
                      withColor(withWeight(text.bodyMedium, days <= 1 ? 700 : 400), mySalaryDueColor(days)));
    due->setObjectName(QStringLiteral("due"));
    column->addWidget(due);
    auto* card = new KeyCard(body, {}, QMargins(18, 16, 18, 16), QMargins(), {}, KeyCardKind::List);
    card->setObjectName(QStringLiteral("salaryCard"));
    return card;
}

QWidget* commissionCardOf(const MySalary& salary) {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString base = salary.baseCurrencyCode();
    column->addWidget(new TextBlock(QStringLiteral("Tu comisión desde el último pago (") +
                                        Money::qty(salary.commissionPct) +
                                        QStringLiteral(" % de tus ventas)"),
                                    withSecondaryColor(text.bodySmall)));
    // The main figure is commissionCup, labelled with the base currency whatever the currency of
    // the salary is.
    column->addWidget(
        new TextBlock(Money::cur(salary.commissionCup, base), soraStyle(text.headlineSmall, 24, -0.3)));
    // The converted line appears only when it adds something: the salary is in another currency
    // and a converted amount exists. With a base of CUP and a salary in USD both figures show;
    // with both in CUP only the first does.
    if (salary.salaryCurrency != base && salary.commissionAmount) {
        auto* approx =
            new TextBlock(QStringLiteral("≈ ") + Money::cur(*salary.commissionAmount, salary.salaryCurrency) +
                              QStringLiteral(" con la tasa de hoy"),
                          text.bodyMedium);
        approx->setObjectName(QStringLiteral("approx"));
        column->addWidget(approx);
    }
    column->addWidget(new TextBlock(QStringLiteral("El dueño decide si la suma a tu próximo pago."),
                                    withSecondaryColor(text.bodySmall)));
    auto* card = new ToneCard(body, CardTone::Success, QMargins(18, 16, 18, 16));
    card->setObjectName(QStringLiteral("commissionCard"));
    return card;
}

} // namespace

// The cases with a wording of their own, 0, 1 and -1, come before the general ones, so "días" is
// always plural. A past count loses its sign, as "hace" already says it: -3 gives "hace 3 días",
// and 5 gives "en 5 días".
QString mySalaryCountdown(int days) {
    if (days == 0)
        return QStringLiteral("hoy");
    if (days == 1)
        return QStringLiteral("mañana");
    if (days == -1)
        return QStringLiteral("hace 1 día");
    if (days < -1)
        return QStringLiteral("hace ") + QString::number(-days) + QStringLiteral(" días");
    return QStringLiteral("en ") + QString::number(days) + QStringLiteral(" días");
}

// Today needs neither date nor countdown, so it returns a fixed text. Otherwise the weekday and
// day come first and the countdown after: 1 ends in "· mañana" under "Te pagan el", and -1 ends in
// "· hace 1 día" under "Tu pago era el".
QString mySalaryDueLine(const QDate& payDay, int days) {
    if (days < 0)
        return QStringLiteral("Tu pago era el ") + spanishWeekdayShortDay(payDay) + QStringLiteral(" · ") +
               mySalaryCountdown(days);
    if (days == 0)
        return QStringLiteral("Te pagan hoy");
    return QStringLiteral("Te pagan el ") + spanishWeekdayShortDay(payDay) + QStringLiteral(" · ") +
           mySalaryCountdown(days);
}

// Negative counts are taken out first, so the test for 1 or less matches only today and tomorrow:
// -2 is warning, 0 and 1 are success, and 2 is the secondary label colour.
ThemeColor mySalaryDueColor(int days) {
    if (days < 0)
        return AppColors::warning();
    if (days <= 1)
        return AppColors::success();
    return AppColors::secondaryLabel();
}

// m_watch gets refresh() as its callback before any widget exists, but this screen first watches
// the provider inside refresh() itself. That is why the direct call has to stay last, after
// everything refresh() touches has been built.
MySalaryScreen::MySalaryScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, reloadingTeamPage(QStringLiteral("Mi salario"), [this] { reload(); }), parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("mySalaryScreen"));
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(kSide, kSide, kSide, 24));
    column->setSpacing(12);
    m_intro = new ScreenIntro(QStringLiteral("mi_salario"), kSavings, QStringLiteral("Mi salario"),
                              QStringLiteral("Aquí ves tu salario y cuándo te pagan."));
    addIntro(column, m_intro, QMargins());
    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(kOffline, QString());
    m_error->setObjectName(QStringLiteral("mySalaryError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);
    m_data = new QWidget;
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(12);
    m_banner = new OfflineBanner;
    data->addWidget(m_banner);
    // The blocks sit in a container with its own layout, so showSalary() can empty it without
    // removing the banner above.
    auto* blocks = new QWidget;
    m_blocks = new QVBoxLayout(blocks);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(12);
    data->addWidget(blocks);
    column->addWidget(m_data);
    column->addStretch(1);
    refresh();
}

// Reads nothing here: the watch on the provider brings the new state to refresh().
void MySalaryScreen::reload() {
    m_watch.container().invalidate(mySalaryProvider);
}

void MySalaryScreen::refresh() {
    const AsyncValue<Cached<MySalary>> state = m_watch.watch(mySalaryProvider);
    // An error with a load under way is a retry and does not count as failed. The screen then
    // shows the copy it has, or the loader if it has none.
    const bool failed = state.hasError() && !state.isLoading();
    const std::optional<Cached<MySalary>>& copy = state.valueOrNull();
    // Exactly one of the three parts is visible: the error when failed, otherwise the data if
    // there is a copy and the loader if there is not. A settled error therefore hides the data
    // even when a copy is at hand.
    m_loader->setVisible(!copy && !failed);
    m_error->setVisible(failed);
    if (failed)
        m_error->setMessage(friendlyError(state.error()) +
                            QStringLiteral("\nDesliza hacia abajo para reintentar."));
    m_data->setVisible(copy && !failed);
    if (failed || !copy)
        return;
    m_banner->setState(copy->savedAt, 0);
    showSalary(copy->value);
}

void MySalaryScreen::showSalary(const MySalary& salary) {
    // Deleting a layout item does not delete its widget, so each needs its own call. deleteLater()
    // keeps the old widgets alive until the event loop runs again, already out of the layout while
    // the new ones are added.
    while (QLayoutItem* item = m_blocks->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared before anything is built, so a block that this salary does not call for stays null
    // instead of pointing to a widget about to be deleted.
    m_salaryCard = m_commissionCard = m_payments = m_noPayments = nullptr;
    m_noSalary = nullptr;
    const AppTextTheme text = appTextTheme();
    if (salary.hasSalary()) {
        const std::optional<QDate> payDay = payDateOf(*salary.nextPayDate);
        // Counted from today, so a pay day already past gives a negative number, which the due
        // line and its colour take as overdue.
        const int days = payDay ? daysBetween(salaryToday(), *payDay) : 0;
        m_salaryCard = salaryCardOf(salary, payDay.value_or(salaryToday()), days);
        m_blocks->addWidget(m_salaryCard);
        // A commission of 0 % gets no card, so the seller is not shown an amount that cannot grow.
        if (salary.commissionPct > Decimal(0)) {
            m_commissionCard = commissionCardOf(salary);
            m_blocks->addWidget(m_commissionCard);
        }
    } else {
        m_noSalary =
            new EmptyState(kSavings, QStringLiteral("Todavía no tienes un salario fijo puesto.\nCuando el "
                                                    "dueño lo ponga, aquí verás cuánto y cuándo te pagan."));
        m_noSalary->setObjectName(QStringLiteral("noSalary"));
        m_noSalary->setFixedHeight(260);
        m_blocks->addWidget(m_noSalary);
    }
    // Payments are listed even when there is no salary now, so those received earlier stay in
    // view. The note that there are none appears only beside a salary; with neither, the empty
    // state stands alone.
    if (!salary.payments.isEmpty()) {
        m_payments = new QWidget;
        m_payments->setObjectName(QStringLiteral("payments"));
        auto* list = new QVBoxLayout(m_payments);
        list->setContentsMargins(0, 4, 0, 0);
        list->setSpacing(6);
        list->addWidget(new TextBlock(QStringLiteral("Pagos recibidos"), text.titleMedium));
        for (const SalaryPayment& payment : salary.payments)
            list->addWidget(paymentEntry(paymentLines(payment, QStringLiteral("Recibido el "))));
        m_blocks->addWidget(m_payments);
    } else if (salary.hasSalary()) {
        auto* none = new TextBlock(QStringLiteral("Todavía no hay pagos registrados."),
                                   withSecondaryColor(text.bodyMedium));
        none->setObjectName(QStringLiteral("noPayments"));
        m_noPayments = none;
        m_blocks->addWidget(none);
    }
}

} // namespace verallo
