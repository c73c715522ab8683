#pragma once

#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "app/ui/hub_page.h"
#include "features/advice/data/assistant_data.h"

#include <QList>

#include <optional>

class QVBoxLayout;

namespace verallo {

class KeyButton;
class ScreenIntro;
class SoftDialog;
class TextBlock;
class VeralloLoader;

// The seven days' bars of "Cuándo vendes más": each day's height from its sales, the best day in the accent
// colour and the others in a quarter of it.
class WeekdayBars : public QWidget {
    Q_OBJECT
public:
    explicit WeekdayBars(QWidget* parent = nullptr);

    void setView(const SalesPatternView& view);
    const SalesPatternView& view() const { return m_view; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SalesPatternView m_view;
};

// "Asistente": what the shop's own sales say to do today, on one page that scrolls: today's figures with a
// report to share, what to restock with a shopping list, the money owed, the stock that does not sell and
// when the shop sells most. Each section fills in as its answer arrives; "Actualizar" (or F5) asks again for
// all but today's figures.
class AssistantScreen : public HubPage {
    Q_OBJECT
public:
    // The sections, top to bottom.
    enum class Section { Today, Restock, Receivables, Slow, Patterns };

    explicit AssistantScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The card of `section`.
    QWidget* section(Section section) const;
    // The texts `section` shows now, top to bottom (its title left out).
    QStringList shownTexts(Section section) const;
    ScreenIntro* intro() const { return m_intro; }
    KeyButton* shareDayButton() const { return m_shareDay; }
    KeyButton* shoppingListButton() const { return m_shopping; }
    KeyButton* receiveButton() const { return m_receive; }
    KeyButton* collectButton() const { return m_collect; }
    WeekdayBars* bars() const { return m_bars; }

    QString shopName() const;
    // The two texts it shares.
    QString dayReport() const;
    QString shoppingList() const;
    SoftDialog* shareDay();
    SoftDialog* shareShoppingList();
    void reload();

private:
    void refresh();
    void showRestock();
    void showReceivables();
    void showSlow();
    void showPatterns();
    QWidget* addSection(QVBoxLayout* column, Section section, VrIcon icon, ThemeColor color,
                        const QString& title, QVBoxLayout*& body);

    ProviderWatcher m_watch;
    ScreenIntro* m_intro = nullptr;
    QList<QWidget*> m_sections;

    TextBlock* m_todayTotal = nullptr;
    TextBlock* m_todayCount = nullptr;
    KeyButton* m_shareDay = nullptr;

    VeralloLoader* m_restockLoader = nullptr;
    TextBlock* m_restockNote = nullptr;
    QVBoxLayout* m_restockRows = nullptr;
    QList<QWidget*> m_restockLines;
    TextBlock* m_restockMore = nullptr;
    QWidget* m_restockButtons = nullptr;
    KeyButton* m_shopping = nullptr;
    KeyButton* m_receive = nullptr;
    std::optional<QList<RestockSuggestion>> m_restockShown;

    TextBlock* m_owedNone = nullptr;
    TextBlock* m_owedTotal = nullptr;
    TextBlock* m_owedCount = nullptr;
    KeyButton* m_collect = nullptr;

    VeralloLoader* m_slowLoader = nullptr;
    TextBlock* m_slowNote = nullptr;
    TextBlock* m_slowTotal = nullptr;
    QVBoxLayout* m_slowRows = nullptr;
    QList<QWidget*> m_slowLines;
    TextBlock* m_slowIdea = nullptr;
    std::optional<QList<SlowMover>> m_slowShown;

    VeralloLoader* m_patternsLoader = nullptr;
    TextBlock* m_patternsNote = nullptr;
    TextBlock* m_hours = nullptr;
    TextBlock* m_bestDay = nullptr;
    WeekdayBars* m_bars = nullptr;
    QWidget* m_barsBox = nullptr;
};

} // namespace verallo
