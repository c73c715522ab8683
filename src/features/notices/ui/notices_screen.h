#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/notices/data/app_notice.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class IconButton;
class NoticeCard;
class SwipeDismiss;

// "Avisos": the notices of the kinds this user may see, newest first under the headers HOY, AYER and ANTES.
// A tap marks one read and opens where it points; a swipe to the left (or Delete) removes it; "Marcar todas
// como leídas" shows while any is unread. The gear opens the notice settings above it.
class NoticesScreen : public HubPage {
    Q_OBJECT
public:
    explicit NoticesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* markAllButton() const { return m_markAll; }
    IconButton* settingsButton() const { return m_settings; }
    // The cards and headers as shown, in order; the empty state when it shows.
    QList<NoticeCard*> cards() const;
    QList<SwipeDismiss*> rows() const { return m_rows; }
    QStringList headers() const { return m_headers; }
    EmptyState* emptyState() const { return m_empty; }

    // Opens the notice settings over the screen.
    void openSettings();

private:
    void refresh();
    void rebuild(const QList<AppNotice>& notices, bool loading);
    void open(const AppNotice& notice);

    ProviderWatcher m_watch;
    QPushButton* m_markAll;
    IconButton* m_settings;
    QVBoxLayout* m_holder;
    QPointer<QWidget> m_list;
    EmptyState* m_empty = nullptr;
    QList<SwipeDismiss*> m_rows;
    QStringList m_headers;
    std::optional<QList<AppNotice>> m_shown;
    bool m_shownLoading = false;
};

} // namespace verallo
