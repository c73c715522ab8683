#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/soft_dialog.h"
#include "core/state/state.h"
#include "features/parties/data/party_search_flow.h"
#include "features/parties/ui/picker_row.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;

namespace verallo {

class HubSearchField;
class VeralloLoader;

// What one picker of people says.
struct PartyPickerLook {
    QString objectName;
    // The search's hint and accessible name.
    QString searchHint;
    // The row that creates a person (administrators), and the row that chooses nobody.
    VrIcon newIcon;
    QString newLabel;
    QString newName;
    VrIcon noneIcon;
    QString noneLabel;
    QString noneName;
    // What creating from the picker is called in the log.
    QString creating;
};

// The scaffold of a picker sheet of people: a search, the row that creates a person, the row that chooses
// nobody, and a row per person who passes the search, or the message when nobody does. A choice closes the
// sheet's dialog with a result the picker's own type reads back.
class PartyPickerSheet : public QWidget {
    Q_OBJECT
public:
    // The part of the page's height the sheet takes, and the least height.
    static constexpr qreal kHeightShare = 0.65;
    static constexpr int kMinHeight = 320;

    HubSearchField* searchField() const { return m_search; }
    PickerRow* newRow() const { return m_new; }
    PickerRow* noneRow() const { return m_none; }
    // The rows of the people shown, in order.
    QList<PickerRow*> personRows() const;
    QLabel* messageLabel() const { return m_message; }

    // Opens the editor for a new person above the caller; a saved one is chosen.
    void createPerson();

protected:
    // What the sheet shows now: the loader, else the rows when someone passes the search, else `message`.
    struct State {
        bool loading = false;
        bool rows = false;
        QString message;
        qsizetype count = 0;
    };

    // The rows are offered as `canCreate` and `offersNone` say. The sheet calls showState() once its flow
    // is ready.
    PartyPickerSheet(SoftDialog& dialog, QWidget* opener, PartySearchFlow& flow, PartyPickerLook look,
                     bool canCreate, bool offersNone, int height);

    virtual State state() const = 0;
    // Shows the person at `index` of those who pass the search.
    virtual void fillRow(PickerRow* row, qsizetype index) = 0;
    virtual void chooseAt(qsizetype index) = 0;
    virtual void chooseNone() = 0;
    // Opens the editor above `context`; gives the dialog's result for the saved person, none without one.
    // Runs nothing of the sheet after its await: the sheet may be gone.
    virtual QCoro::Task<std::optional<QVariant>> createNew(QWidget* context) = 0;

    // Brings the sheet up to date with state().
    void showState();
    // Closes the sheet with `result` (once).
    void pop(const QVariant& result);

private:
    QCoro::Task<> createThenChoose();

    SoftDialog& m_dialog;
    QPointer<QWidget> m_opener;
    PartyPickerLook m_look;
    HubSearchField* m_search;
    PickerRow* m_new = nullptr;
    PickerRow* m_none = nullptr;
    VeralloLoader* m_loader;
    QLabel* m_message;
    QWidget* m_rowsBox;
    QWidget* m_rowsScroll;
    QList<PickerRow*> m_rows;
    bool m_creating = false;
};

// Opens the picker `Sheet` (constructed from the dialog, the opener, the container, `currentId` and its
// height) over the page of `context`, and gives its dialog at once.
template <class Sheet>
SoftDialog* openPartyPicker(QWidget* context, ProviderContainer& container,
                            std::optional<QString> currentId) {
    ProviderContainer* scope = &container;
    QPointer<QWidget> opener(context);
    QWidget* host = dialogHostFor(context);
    const int height =
        host ? int(host->height() * PartyPickerSheet::kHeightShare) : PartyPickerSheet::kMinHeight;
    return openSoftDialog(context, [scope, opener, currentId, height](SoftDialog& dialog) -> QWidget* {
        return new Sheet(dialog, opener, *scope, currentId, height);
    });
}

} // namespace verallo
