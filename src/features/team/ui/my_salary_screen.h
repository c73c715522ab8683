#pragma once

#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "app/ui/hub_page.h"
#include "features/team/data/my_salary.h"

#include <QDate>
#include <QWidget>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class OfflineBanner;
class ScreenIntro;
class VeralloLoader;

// How the member's screen says when they get paid, `days` from the shop's today to `payDay`: "Te pagan hoy",
// "Te pagan el martes 15 dic · mañana", "Tu pago era el lunes 7 dic · hace 2 días".
QString mySalaryDueLine(const QDate& payDay, int days);
// "mañana", "hace 1 día", "hace 3 días", "en 5 días" ("hoy" for 0).
QString mySalaryCountdown(int days);
// Late in the warning colour, today or tomorrow in the success colour, else the secondary colour.
ThemeColor mySalaryDueColor(int days);

// "Mi salario": a member's own fixed salary and when it is paid, the commission earned since the last
// payment and the payments received. Offline it shows the last copy with the time it was saved. F5 (or the
// bar's button) reads it again.
class MySalaryScreen : public HubPage {
    Q_OBJECT
public:
    explicit MySalaryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ScreenIntro* intro() const { return m_intro; }
    VeralloLoader* loader() const { return m_loader; }
    EmptyState* errorState() const { return m_error; }
    OfflineBanner* banner() const { return m_banner; }
    // The blocks of the data, rebuilt with each answer; null while there is none.
    QWidget* salaryCard() const { return m_salaryCard; }
    QWidget* commissionCard() const { return m_commissionCard; }
    EmptyState* noSalary() const { return m_noSalary; }
    QWidget* paymentsBlock() const { return m_payments; }
    QWidget* noPaymentsLine() const { return m_noPayments; }

    void reload();

private:
    void refresh();
    void showSalary(const MySalary& salary);

    ProviderWatcher m_watch;
    ScreenIntro* m_intro;
    VeralloLoader* m_loader;
    EmptyState* m_error;
    QWidget* m_data;
    OfflineBanner* m_banner;
    QVBoxLayout* m_blocks;
    QWidget* m_salaryCard = nullptr;
    QWidget* m_commissionCard = nullptr;
    EmptyState* m_noSalary = nullptr;
    QWidget* m_payments = nullptr;
    QWidget* m_noPayments = nullptr;
};

} // namespace verallo
