#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;

namespace verallo {

// A row of tabs over their pages, each page made the first time its tab is shown: a screen of five tabs
// reads the network for the one the user looks at, not for all five at once. A page the maker left without an
// object name is named "tab:" + its entry in `pageNames`, so that tests and the gallery can find it.
class LazyTabs : public QWidget {
    Q_OBJECT
public:
    using MakePage = std::function<QWidget*(int index)>;

    LazyTabs(const QStringList& labels, const QStringList& pageNames, const QString& accessibleName,
             MakePage makePage, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_tabs; }
    // Selects tab `index` and shows its page, making it if it was never shown.
    void showTab(int index);
    int currentIndex() const;
    // The page of tab `index`, or null while it was never shown.
    QWidget* page(int index) const { return m_made.value(index); }
    QWidget* currentPage() const { return page(currentIndex()); }

private:
    void reveal(int index);

    QStringList m_pageNames;
    MakePage m_makePage;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QList<QWidget*> m_made;
};

} // namespace verallo
