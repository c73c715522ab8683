#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"
#include "features/products/ui/cost_history_flow.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace verallo {

class IconButton;
class SegmentedChoice;
class TextBlock;

// A product's purchase costs for admins: the last cost and the current one, how much was bought per week,
// month or year with the average cost and its change, a chart of the six newest costs and every purchase.
// It loads once, after its first frame; it needs the connection.
class CostHistoryScreen : public HubPage {
    Q_OBJECT
public:
    // `onBack` closes the page.
    CostHistoryScreen(ProviderContainer& container, QString productId, std::optional<QString> title,
                      std::function<void()> onBack, QWidget* parent = nullptr);

    CostHistoryFlow* flow() const { return m_flow; }

    // --- parts, for tests and the gallery
    IconButton* backButton() const { return m_back; }
    // What the body shows: "loading", "failed", "empty" or "list".
    QString shownState() const { return m_shownState; }
    // The placeholder's text when failed or empty.
    QString placeholderText() const { return m_placeholder; }
    SegmentedChoice* periodChoice() const { return m_periodChoice; }
    QWidget* chart() const { return m_chart; }
    // The period rows as shown: label, amount, detail and change, one line each joined by " | ".
    QStringList shownPeriodRows() const { return m_shownRows; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CostHistoryScreen(ProviderContainer& container, CostHistoryFlow* flow, std::function<void()> onBack,
                      QWidget* parent);

    void refresh();
    void showBody(const QString& state);
    QWidget* buildList();
    QWidget* buildSummary();
    QWidget* buildPeriodCard();
    void refreshSummary();
    void refreshPeriods();

    CostHistoryFlow* m_flow;
    bool m_started = false;
    IconButton* m_back = nullptr;
    QVBoxLayout* m_bodyHolder = nullptr;
    QWidget* m_body = nullptr;
    QString m_shownState;
    QString m_placeholder;
    TextBlock* m_currentCaption = nullptr;
    TextBlock* m_currentCost = nullptr;
    SegmentedChoice* m_periodChoice = nullptr;
    QVBoxLayout* m_periodRows = nullptr;
    CostPeriod m_shownPeriod = CostPeriod::Month;
    QStringList m_shownRows;
    QWidget* m_chart = nullptr;
};

// Opens the cost history of `productId` as a page over the window of `context` (the product form, goods
// received); resumes when it is closed.
QCoro::Task<> showCostHistory(QWidget* context, ProviderContainer& container, QString productId,
                              std::optional<QString> title);

} // namespace verallo
