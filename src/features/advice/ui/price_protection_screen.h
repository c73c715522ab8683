#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/advice/data/price_risk.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class QCheckBox;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class HapticEngine;
class KeyButton;
class KeyCard;
class ScreenIntro;
class SoftDialog;
class TextBlock;
class VeralloLoader;

// "Protección de precios": the products whose margin the dollar's rise ate, each with the price that keeps
// the former margin. The owner unticks products, changes proposed prices and raises the ticked ones at once.
// "Actualizar" (or F5) reads the list again; the list on screen stays meanwhile.
class PriceProtectionScreen : public HubPage {
    Q_OBJECT
public:
    explicit PriceProtectionScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PriceProtectionScreen() override;

    PriceProtectionFlow* flow() const { return m_flow; }
    VeralloLoader* loader() const { return m_loader; }
    EmptyState* errorState() const { return m_error; }
    EmptyState* emptyState() const { return m_empty; }
    ScreenIntro* intro() const { return m_intro; }
    TextBlock* summary() const { return m_summary; }
    TextBlock* rateLine() const { return m_rate; }
    KeyButton* applyButton() const { return m_apply; }

    // What one product's card shows.
    struct RowView {
        KeyCard* card = nullptr;
        QCheckBox* tick = nullptr;
        TextBlock* title = nullptr;
        TextBlock* prices = nullptr;
        TextBlock* margins = nullptr;
        KeyCard* priceBox = nullptr;
        TextBlock* price = nullptr;
        TextBlock* mark = nullptr;
    };
    const QList<RowView>& rows() const { return m_rows; }

    // The card's sentence for `count` products, and the lines of a row.
    static QString summaryText(int count);
    static QString rateText(const Decimal& rateChange);
    static QString pricesText(const PriceRiskRow& row);
    static QString marginsText(const PriceRiskRow& row);

    // Opens the dialog that edits the price of the row at `index`; the change is kept when it closes with
    // "Listo" on an amount above 0.
    QCoro::Task<> edit(int index);
    // The dialog `edit` shows, while it shows.
    SoftDialog* editDialog() const;
    QCoro::Task<> apply();
    void reload();

private:
    void refresh();
    void rebuildRows(const QList<PriceRiskRow>& rows);
    void updateRows();

    ProviderWatcher m_watch;
    PriceProtectionFlow* m_flow;
    std::unique_ptr<HapticEngine> m_haptics;
    VeralloLoader* m_loader = nullptr;
    EmptyState* m_error = nullptr;
    QWidget* m_data = nullptr;
    ScreenIntro* m_intro = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_list = nullptr;
    TextBlock* m_summary = nullptr;
    TextBlock* m_rate = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<RowView> m_rows;
    QWidget* m_footer = nullptr;
    KeyButton* m_apply = nullptr;
    QPointer<SoftDialog> m_dialog;
};

} // namespace verallo
