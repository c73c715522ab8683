#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "core/async/alive_token.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class KeyButton;

// What is new, version by version: each feature with where to find it and "Llévame", which shows home and
// opens the feature above it. `pendingOnly` ("/novedades") lists only the versions the user has not been
// shown and then records them as shown; otherwise ("/mas/novedades") the whole history, recording nothing.
// A seller does not see the features for administrators; a version's heading stays.
class WhatsNewScreen : public HubPage {
    Q_OBJECT
public:
    WhatsNewScreen(ProviderContainer& container, bool pendingOnly, QWidget* parent = nullptr);

    bool pendingOnly() const { return m_pendingOnly; }
    bool isLoaded() const { return m_versions.has_value(); }
    // The versions listed once loaded, newest first.
    QStringList versions() const { return m_versions.value_or(QStringList()); }
    // The headings and the titles of the cards, in the order shown.
    QStringList shownLines() const;
    // Null unless nothing is new.
    EmptyState* emptyState() const { return m_empty; }
    KeyButton* doneButton() const { return m_done; }
    // The "Llévame" buttons in the order shown.
    QList<QPushButton*> takeMeButtons() const;

private:
    QCoro::Task<> load();
    void refresh();
    void rebuild();
    void takeMe(const QString& route);

    ProviderWatcher m_watch;
    bool m_pendingOnly;
    QVBoxLayout* m_holder;
    QPointer<QWidget> m_content;
    EmptyState* m_empty = nullptr;
    KeyButton* m_done = nullptr;
    std::optional<QStringList> m_versions;
    std::optional<bool> m_shownAdmin;
    AliveToken m_alive;
};

} // namespace verallo
