#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/fold_header.h"

#include <QWidget>

namespace verallo {

// Whether everything is saved on the server or how many sales still wait for internet; a tap opens the
// outbox screen.
class SyncStatusTile : public FoldHeader {
    Q_OBJECT
public:
    static inline const QString kOutboxLocation = QStringLiteral("/mas/sincronizacion");

    explicit SyncStatusTile(ProviderContainer& container, QWidget* parent = nullptr);

    // The sales of the outbox not yet on the server, whatever their state.
    int waitingSales() const { return m_waiting; }
    QString title() const;
    QString subtitle() const;
    void open();

    QSize sizeHint() const override;
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProviderWatcher m_watch;
    int m_waiting = 0;
};

} // namespace verallo
