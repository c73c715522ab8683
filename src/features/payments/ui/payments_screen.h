#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/payments/data/payment_config.h"

#include <QList>

#include <map>
#include <optional>

class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

namespace verallo {

class BusinessRateCard;
class GroupedSection;
class KeyButton;
class PaymentMethodRow;
class PaymentsFlow;
class SegmentedChoice;
class TextBlock;
class WarningBox;

// "Monedas y pagos": which payment methods the shop accepts, the currency its amounts are kept in when no
// peso method is accepted, whether the dollar rate follows the market, and the business rates of the foreign
// currencies. The choices are saved together; a rate is saved at once from its dialog. Anybody but an
// administrator sees it all read-only.
class PaymentsScreen : public HubPage {
    Q_OBJECT
public:
    // From this width on the screen shows two columns.
    static constexpr int kTwoColumnsFrom = 760;

    explicit PaymentsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    PaymentsFlow* flow() const { return m_flow; }
    // The loader shows while the first configuration is read.
    bool showsLoader() const;
    // The error state's text while the configuration cannot be shown; empty otherwise.
    QString errorText() const;
    bool isTwoColumns() const { return m_twoColumns; }
    // The note that only an administrator can change this; null while hidden.
    TextBlock* readOnlyNote() const;

    PaymentMethodRow* methodRow(const QString& code) const;
    // The texts of the missing-rate warnings shown, in order.
    QStringList warnings() const;
    // "Moneda principal"; null while not offered.
    SegmentedChoice* mainCurrencyChoice() const { return m_mainCurrency; }
    QStringList mainCurrencySegments() const;
    // "Tasa del dólar"; null while not offered.
    SegmentedChoice* usdModeChoice() const { return m_usdMode; }
    GroupedSection* usdModeSection() const { return m_usdSection; }
    // Null for anybody but an administrator.
    KeyButton* saveButton() const;
    const QList<BusinessRateCard*>& rateCards() const { return m_rateCards; }
    // The texts under the rate cards, in order.
    QStringList rateNotes() const;

    // The write of a rate card: asks the value and saves it.
    QCoro::Task<> writeRate(RateInfo rate, QString base);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showConfig(const PaymentConfig& config);
    void updateWarnings(const PaymentConfig& config);
    void updateMainCurrency();
    void updateUsdMode();
    void updateRates(const PaymentConfig& config);
    void arrange(bool twoColumns);
    QCoro::Task<> save();

    ProviderWatcher m_watch;
    PaymentsFlow* m_flow;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_loaderPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_contentPage = nullptr;
    QVBoxLayout* m_errorHolder = nullptr;
    QWidget* m_errorState = nullptr;
    QString m_errorText;

    TextBlock* m_readOnly = nullptr;
    QWidget* m_readOnlyBox = nullptr;
    QHBoxLayout* m_columns = nullptr;
    QVBoxLayout* m_left = nullptr;
    QVBoxLayout* m_right = nullptr;
    QWidget* m_methodsBlock = nullptr;
    QWidget* m_settingsBlock = nullptr;
    QWidget* m_saveBlock = nullptr;
    QWidget* m_ratesBlock = nullptr;
    bool m_twoColumns = false;
    bool m_arranged = false;

    std::map<QString, PaymentMethodRow*> m_methodRows;
    QVBoxLayout* m_warningHolder = nullptr;
    QList<WarningBox*> m_warnings;
    std::optional<QStringList> m_shownWarnings;
    QVBoxLayout* m_mainCurrencyHolder = nullptr;
    GroupedSection* m_mainSection = nullptr;
    SegmentedChoice* m_mainCurrency = nullptr;
    QStringList m_mainSegments;
    QVBoxLayout* m_usdHolder = nullptr;
    GroupedSection* m_usdSection = nullptr;
    SegmentedChoice* m_usdMode = nullptr;
    KeyButton* m_save = nullptr;

    QVBoxLayout* m_ratesHolder = nullptr;
    QWidget* m_rates = nullptr;
    QList<BusinessRateCard*> m_rateCards;
    QList<TextBlock*> m_rateNotes;
    std::optional<std::pair<PaymentConfig, bool>> m_shownRates;
};

// The screen of the route "/mas/monedas".
QWidget* buildPaymentsScreen(ProviderContainer& container);

} // namespace verallo
