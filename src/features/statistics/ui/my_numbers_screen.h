#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;

namespace verallo {

class LazyTabs;

// The tabs of "Mis números" for an administrator, in order: (id of the query parameter "tab", label).
struct MyNumbersTab {
    const char* id;
    const char* label;
};
const QList<MyNumbersTab>& myNumbersTabs();
// The tab a requested id opens on: its position, or the first ("Hoy") for none or an unknown id.
int myNumbersTabIndex(const std::optional<QString>& requested);

// "Mis números" ("/mas/mis-numeros"): the business's figures in one place. An administrator gets the tabs
// "Hoy", "Ventas", "Ganancias", "Mes" and "Productos", opened on the one the query parameter "tab" names;
// any other member, and an administrator until the membership has loaded, sees the sales statistics alone.
// Each tab's view is made the first time it is shown, in its tab form, without a bar of its own. The tabs
// whose screens are not there yet show the program's not-yet-built page.
class MyNumbersScreen : public HubPage {
    Q_OBJECT
public:
    MyNumbersScreen(ProviderContainer& container, std::optional<QString> tab, QWidget* parent = nullptr);

    // Null in the seller's form.
    QTabBar* tabs() const;
    bool showsTabs() const { return m_tabbed != nullptr; }
    // What is shown below the bar now: a tab's view, or the statistics alone.
    QWidget* currentView() const;

private:
    void refresh();
    QWidget* viewFor(int index);

    ProviderWatcher m_watch;
    std::optional<QString> m_requested;
    QStackedWidget* m_pages;
    QWidget* m_sellerView = nullptr;
    LazyTabs* m_tabbed = nullptr;
};

} // namespace verallo
