#pragma once

#include "features/dashboard/data/home_actions.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// What the dashboard already knows of a new shop.
struct FirstStepsFacts {
    bool hasProducts = false;
    // A sale today, or else one this month.
    bool hasSale = false;
    bool hasRate = false;

    bool operator==(const FirstStepsFacts& other) const = default;
};

// One row of the checklist and where it leads.
struct FirstStep {
    enum class Open {
        // Above the dashboard.
        Push,
        // Above the dashboard; the card reads its choices again when that page closes.
        PushThenReload,
        // The shell's branch of the location.
        Switch,
    };
    QString text;
    bool done = false;
    QString location;
    Open open = Open::Push;

    bool operator==(const FirstStep& other) const = default;
};

// The card as it stands for some facts.
struct FirstStepsView {
    // The three counted steps, then the two optional ones ("Pon el precio del dólar", "Invita a un
    // vendedor").
    QList<FirstStep> counted;
    FirstStep rate;
    FirstStep invite;
    // Counted steps done, of 3.
    int done = 0;
    // The first counted step not done, -1 when all are; its button reads `nextLabel`.
    int next = -1;
    QString nextLabel;

    bool operator==(const FirstStepsView& other) const = default;
};

// The first-steps card's state: the device's two choices ("first_steps:hidden", "first_steps:invite") and
// whether this user is done with the first-run assistant. They are read on load() (the first failed read
// leaves that flag and the ones after it as they were); until then the card shows nothing. A choice is shown
// at once and then stored; a failed write is only logged, and lasts until the next load.
class FirstStepsFlow : public QObject {
    Q_OBJECT
public:
    FirstStepsFlow(std::shared_ptr<AppDatabase> db, std::optional<QString> userId, HomeNavigation navigation,
                   QObject* parent = nullptr);

    QCoro::Task<> load();

    bool isLoaded() const { return m_loaded; }
    bool isHidden() const { return m_hidden; }
    bool isSetupDone() const { return m_setupDone; }
    bool isInviteDone() const { return m_inviteDone; }

    // Whether the card shows at all for `facts`: loaded, not hidden, and something left to do.
    bool isShown(const FirstStepsFacts& facts) const;
    FirstStepsView view(const FirstStepsFacts& facts) const;

    // "Ocultar": gone at once, for good on this device.
    void hide();
    void setInviteDone(bool done);
    // Opens `step`; a step that reloads reads the choices again when its page closes, unless the flow went
    // meanwhile.
    void open(const FirstStep& step);

signals:
    void changed();

private:
    QCoro::Task<> openAndReload(FirstStep step);

    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_userId;
    HomeNavigation m_navigation;
    bool m_loaded = false;
    bool m_hidden = false;
    bool m_setupDone = false;
    bool m_inviteDone = false;
};

} // namespace verallo
