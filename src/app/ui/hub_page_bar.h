#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace verallo {

class IconButton;
class ProviderContainer;

// The bar over the hub's own pages: a back arrow that closes the page, the title and the page's actions.
class HubPageBar : public QWidget {
    Q_OBJECT
public:
    // The arrow goes back through the router.
    HubPageBar(ProviderContainer& container, QString title, std::vector<QWidget*> actions = {},
               QWidget* parent = nullptr);
    // The arrow calls `onBack`: for a page shown over another one rather than routed to.
    HubPageBar(QString title, std::function<void()> onBack, std::vector<QWidget*> actions = {},
               QWidget* parent = nullptr);

    QString title() const { return m_title; }
    IconButton* backButton() const { return m_back; }

private:
    QString m_title;
    IconButton* m_back;
};

} // namespace verallo
