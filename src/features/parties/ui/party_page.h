#pragma once

#include "app/messages/confirm_dialogs.h"
#include "core/state/state.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/party_page_state.h"

#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class IconButton;
class KeyCard;
class Surface;
class TextBlock;

// What one person's page is called and how it differs from the other.
struct PartyPageLook {
    QString objectName;
    // The title's object name.
    QString titleName;
    // What removing the person is called in the log.
    QString removing;
    // The history's failure state's object name.
    QString historyErrorName;
    // Room kept around the history's loader; none: the loader alone.
    std::optional<QMargins> historyLoaderMargins;
};

// The scaffold of one person's page (a customer, a supplier): the bar with back, the name, refresh, edit and
// remove; the summary card; the phone to copy; the page's own actions; and the history with its loader and
// failure. Until the person is known the page shows a loader.
class PartyPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    TextBlock* title() const { return m_title; }
    IconButton* editButton() const { return m_edit; }
    IconButton* removeButton() const { return m_remove; }
    Surface* summaryCard() const { return m_summary; }
    // The summary's lines shown, in order.
    QStringList summaryLines() const;
    KeyCard* phoneRow() const { return m_phoneRow; }

    // Copies the phone and says so.
    void copyPhone();
    // Opens the editor of the person (administrators).
    virtual void edit() = 0;

protected:
    // `close` leaves the page after a removal; by default the router closes it. The page calls build() in
    // its constructor once its flow is ready.
    PartyPage(ProviderContainer& container, PartyPageLook look, std::function<void()> close, QWidget* parent);

    // Lays the page out; addActions() puts the page's own actions under the phone.
    void build();
    virtual void addActions(QVBoxLayout* column) = 0;
    // Reads the person and the history again.
    virtual void reload() = 0;
    // Asks, then removes the person.
    virtual QCoro::Task<> removePerson() = 0;
    // The phone the page shows; empty without one.
    virtual QString phone() const = 0;

    // Puts `line` into the summary at `index` (between the built-in lines: owed, bought, last purchase,
    // notes).
    void insertSummaryLine(int index, TextBlock* line);
    // Shows the bar for the person `name` (none: still loading); `admin` shows edit and remove. False while
    // there is nobody to show.
    bool showPerson(const std::optional<QString>& name, bool admin);
    // Fills the summary and says it as one label.
    void showSummary(PartyTone tone, const QString& owed, const QString& bought,
                     const std::optional<QString>& lastPurchase, const QString& notes);
    void showPhone();
    // Shows the history's state; true when it is ready to be shown in historyBox().
    bool showHistory(PartyHistory state);
    QWidget* historyBox() const { return m_historyBox; }
    EmptyState* historyError() const { return m_historyError; }
    // A row of a history that has nothing yet.
    static QWidget* emptyHistoryRow(const QString& text);

    // Asks `question`, then runs `remove`; the page closes once removed, a failure is said.
    QCoro::Task<> removeAfterAsking(ConfirmSpec question,
                                    std::function<QCoro::Task<BusinessCallOutcome>()> remove);

    void keyPressEvent(QKeyEvent* event) override;

private:
    ProviderContainer& m_container;
    PartyPageLook m_look;
    std::function<void()> m_close;
    TextBlock* m_title = nullptr;
    IconButton* m_edit = nullptr;
    IconButton* m_remove = nullptr;
    IconButton* m_refresh = nullptr;
    QStackedWidget* m_pages = nullptr;
    Surface* m_summary = nullptr;
    QVBoxLayout* m_summaryLayout = nullptr;
    QList<TextBlock*> m_lines;
    TextBlock* m_owed = nullptr;
    TextBlock* m_bought = nullptr;
    TextBlock* m_lastPurchase = nullptr;
    TextBlock* m_notes = nullptr;
    KeyCard* m_phoneRow = nullptr;
    TextBlock* m_phone = nullptr;
    EmptyState* m_historyError = nullptr;
    QWidget* m_historyLoader = nullptr;
    QWidget* m_historyBox = nullptr;
};

} // namespace verallo
