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

#include <functional>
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

// What a picker does for its kind of person: what the sheet shows now, each person's row, what a choice
// closes the sheet with, and how a new person is made.
struct PartyPicking {
    // What the sheet shows: the loader, else the rows when someone passes the search, else `message`.
    struct State {
        bool loading = false;
        bool rows = false;
        QString message;
        qsizetype count = 0;
    };
    // One person's row.
    struct Row {
        QString title;
        QString subtitle;
        bool checked = false;
    };

    std::function<State()> state;
    // The person at `index` of those who pass the search.
    std::function<Row(qsizetype index)> row;
    // What choosing the person at `index` closes the sheet with (nothing when nobody stands there any more),
    // and what choosing nobody closes it with.
    std::function<std::optional<QVariant>(qsizetype index)> chosen;
    QVariant none;
    // Opens the editor above `context`; gives the dialog's result for the saved person, none without one. It
    // must not reach the sheet after its first await: the sheet may be gone.
    std::function<QCoro::Task<std::optional<QVariant>>(QWidget* context)> create;
};

// A picker sheet of people: a search, the row that creates a person, the row that chooses nobody, and a row
// per person who passes the search, or the message when nobody does. A choice closes the sheet's dialog with
// a result the picker's own kind reads back.
class PartyPickerSheet : public QWidget {
    Q_OBJECT
public:
    // The part of the page's height the sheet takes, and the least height.
    static constexpr qreal kHeightShare = 0.65;
    static constexpr int kMinHeight = 320;

    // The rows are offered as `canCreate` and `offersNone` say; `flow` changes bring the sheet up to date.
    PartyPickerSheet(SoftDialog& dialog, QWidget* opener, PartySearchFlow& flow, PartyPickerLook look,
                     bool canCreate, bool offersNone, PartyPicking picking, int height);

    PartySearchFlow* flow() const { return m_flow; }
    HubSearchField* searchField() const { return m_search; }
    PickerRow* newRow() const { return m_new; }
    PickerRow* noneRow() const { return m_none; }
    // The rows of the people shown, in order.
    QList<PickerRow*> personRows() const;
    QLabel* messageLabel() const { return m_message; }

    // Opens the editor for a new person above the caller; a saved one is chosen.
    void createPerson();

private:
    // Brings the sheet up to date with the picking's state.
    void showState();
    // Closes the sheet with `result` (once).
    void pop(const QVariant& result);
    QCoro::Task<> createThenChoose();

    SoftDialog& m_dialog;
    QPointer<QWidget> m_opener;
    PartySearchFlow* m_flow;
    PartyPickerLook m_look;
    PartyPicking m_picking;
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

} // namespace verallo
