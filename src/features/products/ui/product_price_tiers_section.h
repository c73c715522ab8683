#pragma once

#include "app/state/provider_watcher.h"
#include "core/money/decimal.h"
#include "features/products/data/price_tiers.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace verallo {

class FoldHeader;

class KeyButton;
class ProductRepository;

// The product form's editor of quantity prices: a tile, closed at first, that opens onto up to five rows of
// "from this quantity, this unit price" and a save button. Saving replaces the server's tiers with the rows,
// so it is only possible once the server's tiers were loaded; a failed load offers a retry instead.
class ProductPriceTiersSection : public QWidget {
    Q_OBJECT

public:
    enum class LoadState { NotLoaded, Loading, Loaded, Failed };

    ProductPriceTiersSection(ProviderContainer& container, QString productId, Decimal normalPrice,
                             QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    void toggle() { setOpen(!m_open); }

    // Fills the rows from the server's tiers and counts them as saved.
    void showLoaded(const QList<PriceTier>& tiers);
    // Asks the server for the product's tiers again.
    void reload();
    void addRow(const TierRowText& text = {});
    void removeRow(int index);
    void save();

    LoadState loadState() const { return m_loadState; }
    bool isBusy() const { return m_busy; }
    bool canSave() const { return m_loadState == LoadState::Loaded && !m_busy; }
    int savedCount() const { return m_savedCount; }
    int rowCount() const { return int(m_rows.size()); }
    QList<TierRowText> rowTexts() const;
    QString subtitle() const;

    QLineEdit* minField(int row) const { return m_rows[row].min; }
    QLineEdit* priceField(int row) const { return m_rows[row].price; }
    QToolButton* removeButton(int row) const { return m_rows[row].remove; }
    KeyButton* addButton() const { return m_add; }
    QPushButton* retryButton() const { return m_retry; }
    KeyButton* saveButton() const { return m_save; }
    FoldHeader* header() const { return m_header; }

private:
    struct Row {
        QWidget* line;
        QLineEdit* min;
        QLineEdit* price;
        QToolButton* remove;
    };

    static QCoro::Task<> runLoad(QPointer<ProductPriceTiersSection> self,
                                 std::shared_ptr<ProductRepository> repository, QString businessId,
                                 QString productId);
    static QCoro::Task<> runSave(QPointer<ProductPriceTiersSection> self,
                                 std::shared_ptr<ProductRepository> repository, QString businessId,
                                 QString productId, QList<PriceTier> tiers);
    void loadFailed();
    void saved(int count);
    void setBusy(bool busy);
    void refresh();

    ProviderContainer& m_container;
    QString m_productId;
    Decimal m_normalPrice;
    QList<Row> m_rows;
    int m_savedCount = 0;
    bool m_busy = false;
    bool m_open = false;
    LoadState m_loadState = LoadState::NotLoaded;

    FoldHeader* m_header = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_chevron = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_failure = nullptr;
    QPushButton* m_retry = nullptr;
    KeyButton* m_add = nullptr;
    KeyButton* m_save = nullptr;
};

} // namespace verallo
