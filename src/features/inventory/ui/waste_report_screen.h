#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"
#include "features/inventory/data/waste_report.h"

#include <vector>

class QVBoxLayout;

namespace verallo {

class ChoiceChip;

// "/mas/mermas": what the shop lost to waste in a period, for administrators; anybody else sees only that the
// report is theirs, and nothing is asked of the server.
class WasteReportScreen : public HubPage {
    Q_OBJECT
public:
    explicit WasteReportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    WastePeriod period() const { return m_period; }
    void setPeriod(WastePeriod period);
    // The report's area: loader, error, empty state, or summary and rows.
    QWidget* reportArea() const { return m_report; }

private:
    void refresh();
    void watch();

    ProviderContainer& m_container;
    WastePeriod m_period = WastePeriod::Month;
    bool m_admin = false;
    QWidget* m_content;
    QWidget* m_notAdmin;
    QWidget* m_report;
    QVBoxLayout* m_reportLayout;
    std::vector<ChoiceChip*> m_chips;
    ProviderSubscription m_membership;
    ProviderSubscription m_records;
    std::optional<AsyncValue<QList<WasteRecord>>> m_drawn;
};

} // namespace verallo
