#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace verallo {

class ProviderContainer;

// A typical product of a kind of business, with an indicative price in the base currency.
struct SampleProduct {
    QString name;
    QString unit;
    int price = 0;
    QString category;
};

// A kind of business the first-run wizard prepares products for.
struct BusinessType {
    // A code point of the icon font: the glyph of the setup flow's category of the same meaning.
    char32_t icon = 0;
    QRgb color = 0;
    QString label;
    QList<SampleProduct> samples;
};

// The seven kinds, in the order they are offered; the last ("Otro") has no samples.
const QList<BusinessType>& businessTypes();
// Whether a product in `unit` may be sold in fractions.
bool isFractionUnit(const QString& unit);

// What a step of the wizard came to.
struct WizardOutcome {
    enum class Kind {
        // Nothing happened (busy, nothing chosen, no membership).
        Ignored,
        // The wizard shows its practice page; `message` counts the products that failed, when any did.
        Practice,
        // The wizard is done: the caller replaces the route stack by `route`, or goes back when `route` is
        // empty and there is a page to go back to ("/inicio" otherwise).
        Leave,
    };
    Kind kind = Kind::Ignored;
    QString message = {};
    QString route = {};
};

// The state and work of the first-run wizard: the administrator picks a kind of business, keeps the sample
// products that fit, and the wizard creates them (with their categories) through the product repository,
// sets simple mode and offers the two first practice steps. Its end is kept under the user's first-run key
// ("done" or "skipped"). Widget-free.
class FirstRunWizard : public QObject {
    Q_OBJECT
public:
    explicit FirstRunWizard(ProviderContainer& container, QObject* parent = nullptr);

    // 0: the kind of business; 1: the sample products; 2: practice.
    int page() const { return m_page; }
    bool isBusy() const { return m_busy; }
    const std::optional<int>& chosenType() const { return m_type; }
    const std::set<int>& selected() const { return m_selected; }
    int createdCount() const { return m_created; }
    // The chosen kind's categories, each once, in order of first appearance.
    QStringList chosenCategories() const;

    // Picks kind `index` with all its samples selected and shows them.
    void choose(int index);
    // Ticks or unticks the sample at `position` of the chosen kind; ignored while busy.
    void toggleSample(int position);
    // "Volver": back to the kinds; ignored while busy.
    void back();

    // Creates the selected samples, each category once, then the products together in one pass.
    QCoro::Task<WizardOutcome> createSamples();
    // "Agregar mi primer producto" (the kind without samples): done, simple mode, then the product form.
    QCoro::Task<WizardOutcome> addFirstProduct();
    // "Saltar": marks the wizard skipped.
    QCoro::Task<WizardOutcome> skip();

signals:
    void changed();

private:
    ProviderContainer& m_container;
    int m_page = 0;
    bool m_busy = false;
    std::optional<int> m_type;
    std::set<int> m_selected;
    int m_created = 0;
};

} // namespace verallo
