#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

class ProviderContainer;

// The questions of the setup flow, in the order they are asked.
enum class SetupStep { Currencies, Catalog, Cost, Category, Profile };

// One of the kinds of business a shop says it is; its code is what the server keeps.
struct BusinessCategory {
    QString code;
    QString label;
    // A code point of the icon font.
    char32_t icon;
    QRgb color;
};

// The eleven categories, in the order they are offered.
const QList<BusinessCategory>& businessCategories();
// The category of `code`; nothing for a code not among them.
std::optional<BusinessCategory> businessCategoryOf(const QString& code);

// The key that holds "done" or "skipped" once `userId` has been through the setup flow.
QString setupKey(const QString& userId);

// What pressing the main button or "Saltar" came to.
struct SetupOutcome {
    enum class Kind {
        // Nothing happened: busy, or no membership.
        Ignored,
        // The page stays; `message` says why.
        Stayed,
        // The next page shows.
        Advanced,
        // The flow ended: the caller leaves for "/inicio" and then opens `next` when there is one.
        Finished,
    };
    Kind kind = Kind::Ignored;
    QString message = {};
    std::optional<QString> next = {};
};

// The state and work of the setup flow: a short questionnaire that prepares a business (payment methods and
// with them the base currency, an online catalogue or not, the cost method, the business category) and the
// member's own profile. Administrators answer all five pages; every other member only the profile. Each page
// is saved when confirmed, every page can be skipped. Widget-free: the screen shows it and navigates as its
// outcomes say.
class SetupFlow : public QObject {
    Q_OBJECT
public:
    // The longest a page's save may keep the user waiting (the cost method keeps its own 20 s).
    static constexpr Millis kSaveLimit{15000};

    explicit SetupFlow(ProviderContainer& container, QObject* parent = nullptr);

    // Marks the flow as seen ("skipped" under the setup key when it has no value yet) and reads the shop's
    // payment configuration, its cost method and the member's saved profile. Failures leave the defaults.
    QCoro::Task<> open();

    // The pages of this member: all five for an administrator, only the profile otherwise (the role is read
    // each time).
    QList<SetupStep> steps() const;
    int stepIndex() const { return m_stepIndex; }
    // The page shown: the one at the step index, the last one when the role shrank the list meanwhile.
    SetupStep currentStep() const;
    bool isLastStep() const;
    bool isBusy() const { return m_busy; }
    bool isLoaded() const { return m_loaded; }
    // At least one page was confirmed with the main button.
    bool hasSaved() const { return m_saved; }
    bool wantsCatalog() const { return m_wantsCatalog; }

    const QStringList& selectedMethods() const { return m_methods; }
    const QString& baseCurrency() const { return m_base; }
    const QString& usdRateMode() const { return m_usdMode; }
    const QString& costMethod() const { return m_costMethod; }
    const std::optional<QString>& catalogAnswer() const { return m_catalogAnswer; }
    const std::optional<QString>& category() const { return m_category; }
    const std::optional<QDate>& birthday() const { return m_birthday; }
    bool notifyEmail() const { return m_notifyEmail; }
    bool notifyPush() const { return m_notifyPush; }

    // The answers of the pages; ignored while a save runs.
    void toggleMethod(const QString& code);
    void setCatalogAnswer(const QString& answer);
    void setCostMethod(const QString& method);
    void setCategory(const QString& code);
    void setBirthday(const QDate& date);
    void setNotifyEmail(bool on);
    void setNotifyPush(bool on);

    // The main button: saves the page and moves on (or finishes after the last page).
    QCoro::Task<SetupOutcome> confirm();
    // "Saltar": moves on without saving anything; nothing before the flow has read what it starts from.
    QCoro::Task<SetupOutcome> skip();

signals:
    // Something shown changed.
    void changed();

private:
    QCoro::Task<> savePage(SetupStep step, QString businessId);
    QCoro::Task<SetupOutcome> advance();
    QCoro::Task<SetupOutcome> finish();
    void setBusy(bool busy);
    bool isAdmin() const;

    ProviderContainer& m_container;
    int m_stepIndex = 0;
    bool m_busy = false;
    bool m_saved = false;
    bool m_wantsCatalog = false;
    bool m_loaded = false;
    QStringList m_methods;
    QString m_base = QStringLiteral("CUP");
    QString m_usdMode = QStringLiteral("auto");
    QString m_costMethod = QStringLiteral("average");
    std::optional<QString> m_catalogAnswer;
    std::optional<QString> m_category;
    std::optional<QDate> m_birthday;
    bool m_notifyEmail = true;
    bool m_notifyPush = true;
};

} // namespace verallo
