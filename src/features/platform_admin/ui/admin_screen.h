#pragma once

#include "core/json/json.h"
#include "features/platform_admin/data/admin_rows.h"
#include "features/platform_admin/ui/platform_admin_frame.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace verallo {

class AdminListFlow;
class AdminOverviewFlow;
class LazyTabs;
class EmptyState;

// One list tab of the platform panel: its search field (for the tabs that search), then its failure, the
// loader until the first answer, or its rows; the wheel pulled past the top, or F5, reads it again.
class AdminListView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Reports, Businesses, Users, Audit };

    AdminListView(ProviderContainer& container, Kind kind, QWidget* parent = nullptr);

    AdminListFlow* flow() const { return m_flow; }
    // Null for the tabs that do not search.
    QLineEdit* searchField() const { return m_search; }
    // The buttons of the rows' actions, top to bottom.
    const QList<QAbstractButton*>& actionButtons() const { return m_buttons; }
    QWidget* shownPart() const;
    // The list's rows as drawn, top to bottom (cards or rows).
    QList<QWidget*> rowWidgets() const;

private:
    void refresh();
    void rebuild();
    QWidget* reportWidget(const Json& row);
    QWidget* lineWidget(const Json& row);
    QAbstractButton* actionButton(const AdminAction& action);

    Kind m_kind;
    AdminListFlow* m_flow;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_parts;
    QWidget* m_error;
    QWidget* m_loader;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<QAbstractButton*> m_buttons;
    QList<QWidget*> m_rows;
    std::optional<std::vector<Json>> m_drawn;
};

// The summary tab: the platform's figures, the way to the usage statistics and the comments, and what the
// panel does not show.
class AdminOverviewView : public QWidget {
    Q_OBJECT
public:
    AdminOverviewView(ProviderContainer& container, QWidget* parent = nullptr);

    AdminOverviewFlow* flow() const { return m_flow; }
    QWidget* shownPart() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ProviderContainer& m_container;
    AdminOverviewFlow* m_flow;
    QStackedWidget* m_parts;
    QWidget* m_loader;
    EmptyState* m_error;
    QWidget* m_content = nullptr;
};

// "Panel de plataforma" ("/mas/plataforma"): for the people who run the service for every shop, the tabs
// "Resumen", "Denuncias", "Negocios", "Usuarios" and "Actividad". Each tab's view is made the first time it
// shows. Accounts and businesses only: no sales, customers or passwords.
class AdminScreen : public PlatformAdminFrame {
    Q_OBJECT
public:
    explicit AdminScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Null until the body shows.
    QTabBar* tabs() const;
    // The view of tab `index`; null until it was shown.
    QWidget* tabView(int index) const;

private:
    QWidget* makeBody();

    LazyTabs* m_tabs = nullptr;
};

} // namespace verallo
