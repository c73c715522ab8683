#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class HelpRow;
class HubSearchField;
class KeyButton;

// "/mas/ayuda": the search over the help topics, "Empieza aquí" (the tour again, the task picker, the
// tutorial and what is new for the user) while nothing is searched, the topics the role allows by section
// (each opens its sheet), and the ways to reach support: the problem report, the e-mail address (copied),
// WhatsApp and the maker's pages.
class HelpScreen : public HubPage {
    Q_OBJECT
public:
    explicit HelpScreen(ProviderContainer& container, QWidget* parent = nullptr);

    HubSearchField* searchField() const { return m_search; }
    // The rows of "Empieza aquí" (empty while a search hides it) and of the topics listed, in order.
    QList<HelpRow*> startRows() const;
    QList<HelpRow*> topicRows() const;
    // The section names shown, in order.
    QStringList shownSections() const;
    // The placeholder shown when no topic is listed; null otherwise.
    EmptyState* emptyState() const { return m_empty; }
    QWidget* supportCard() const { return m_support; }
    KeyButton* problemButton() const { return m_problem; }
    QPushButton* emailButton() const { return m_email; }
    QPushButton* whatsAppButton() const { return m_whatsApp; }
    QPushButton* instagramButton() const { return m_instagram; }
    QPushButton* facebookButton() const { return m_facebook; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildList();
    QWidget* buildSupportCard();
    void openTopic(const QString& id);

    ProviderWatcher m_watch;
    HubSearchField* m_search;
    QVBoxLayout* m_listLayout;
    QPointer<QWidget> m_list;
    QWidget* m_start = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_support;
    KeyButton* m_problem = nullptr;
    QPushButton* m_email = nullptr;
    QPushButton* m_whatsApp = nullptr;
    QPushButton* m_instagram = nullptr;
    QPushButton* m_facebook = nullptr;
    std::optional<bool> m_shownAdmin;
    QString m_shownQuery;
    bool m_focused = false;
};

} // namespace verallo
