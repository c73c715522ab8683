#pragma once

#include "app/state/provider_watcher.h"
#include "app/theme/fonts.h"
#include "app/ui/fold_header.h"
#include "features/sales/data/unsent_sales.h"

#include <QWidget>

namespace verallo {

// Whether everything is saved on the server, how many sales still wait for internet, how many wait for the
// user's review, or how many the server refused for good; a tap opens the outbox screen. Only the sales the
// user discarded or undid are not counted.
class SyncStatusTile : public FoldHeader {
    Q_OBJECT
public:
    static inline const QString kOutboxLocation = QStringLiteral("/mas/sincronizacion");
    // Everything saved (also the outbox screen's empty state), and sales waiting.
    static constexpr VrIcon kSavedIcon{0xE022};
    static constexpr VrIcon kWaitingIcon{0xE026};

    explicit SyncStatusTile(ProviderContainer& container, QWidget* parent = nullptr);

    // The sales the sync will still send by itself (pending or being sent).
    int waitingSales() const { return m_count.waiting; }
    // The sales in conflict, waiting for the user.
    int salesToReview() const { return m_count.toReview; }
    // The sales the server refused for good.
    int refusedSales() const { return m_count.refused; }
    QString title() const;
    QString subtitle() const;
    void open();

    QSize sizeHint() const override;
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    qreal subtitleHeight(int width) const;
    void fitHeight();

    bool allSaved() const { return m_count.none(); }

    ProviderWatcher m_watch;
    UnsentSales m_count;
    std::optional<QDateTime> m_lastSync;
};

} // namespace verallo
