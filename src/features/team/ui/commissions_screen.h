#pragma once

#include "app/ui/hub_page.h"
#include "features/team/ui/commissions_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class KeyButton;
class SalarySection;
class ScreenIntro;
class SoftDialog;
class TextBlock;
class ToneCard;
class VeralloLoader;
class VrPill;

// "Salario y comisiones": the salary section, then what each seller earned in commission over the period
// its chips choose (this week, this month, last month or a range of at most a year), the total, a summary
// to share and each seller's percentage. F5 (or the bar's button) reads the report and the salaries again.
class CommissionsScreen : public HubPage {
    Q_OBJECT
public:
    explicit CommissionsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CommissionsFlow* flow() const { return m_flow; }
    ScreenIntro* intro() const { return m_intro; }
    SalarySection* salarySection() const { return m_section; }
    const QList<VrPill*>& chips() const { return m_chips; }
    TextBlock* periodLabel() const { return m_periodLabel; }
    VeralloLoader* loader() const { return m_loader; }
    EmptyState* errorState() const { return m_error; }
    EmptyState* emptyState() const { return m_empty; }
    ToneCard* totalCard() const { return m_totalCard; }
    TextBlock* totalText() const { return m_total; }
    // One card per seller, in the server's order.
    const QList<QWidget*>& rowCards() const { return m_rows; }
    KeyButton* shareButton() const { return m_share; }

    // The lines of a seller's card: "2 ventas · 12.000 CUP\nComisión 5 %".
    static QString rowDetail(const CommissionRow& row);

    void reload();
    // A tap on a chip; the range asks for its days first.
    QCoro::Task<> choose(CommissionPick pick);
    // The percentage dialog of row `index`, then its change when it closed with "Guardar".
    QCoro::Task<> edit(int index);
    // The summary handed to the share sheet.
    SoftDialog* share();

private:
    void refresh();
    // Tab follows the screen as drawn, whichever of its parts was made last.
    void orderTabs();

    CommissionsFlow* m_flow;
    ScreenIntro* m_intro;
    SalarySection* m_section;
    QList<VrPill*> m_chips;
    QWidget* m_chipsBox;
    TextBlock* m_periodLabel;
    VeralloLoader* m_loader;
    EmptyState* m_error;
    QWidget* m_data;
    EmptyState* m_empty;
    QWidget* m_report;
    ToneCard* m_totalCard;
    TextBlock* m_total;
    QVBoxLayout* m_rowsLayout;
    QList<QWidget*> m_rows;
    KeyButton* m_share;
    std::optional<QList<CommissionRow>> m_shown;
    bool m_picking = false;
};

} // namespace verallo
