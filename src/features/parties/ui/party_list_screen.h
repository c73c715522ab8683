#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/hub_page.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/parties/data/party_search_flow.h"

#include <QList>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace verallo {

class EmptyState;
class HubSearchField;
class IconButton;
class KeyCard;
class PartyTile;
class ScreenIntro;
class TextBlock;
class VeralloLoader;

// What one list screen of people says and how it differs from the other.
struct PartyListLook {
    QString objectName;
    // The bar's title and the intro's.
    QString title;
    // Where a person's page is, before its id ("/mas/clientes/").
    QString pagePath;
    // The intro's id and help topic; its icon is the empty list's too.
    QString introId;
    VrIcon icon;
    QString introText;
    // The search field's accessible name.
    QString searchName;
    VrIcon addIcon;
    // The bar's add button and its object name.
    QString addLabel;
    QString addName;
    QString errorName;
    // The words over the total owed; with `totalSpoken` the card is read out as these words and the amount.
    QString totalCaption;
    bool totalSpoken = false;
    // The empty list's action for those who may add, its object name and the state's height.
    QString emptyAction;
    QString emptyName;
    int emptyHeight = 300;
    // Room kept around the loader; none: the loader alone.
    std::optional<QMargins> loaderMargins;
};

// The scaffold of a list screen of people: the bar with refresh and add, the intro, the search, the total
// owed, the empty and failed states and a tile per person who passes the search. A screen gives its look, its
// flow and, through the hooks, what its list shows now.
class PartyListScreen : public HubPage {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    ScreenIntro* intro() const { return m_intro; }
    HubSearchField* searchField() const { return m_search; }
    IconButton* addButton() const { return m_add; }
    KeyCard* totalCard() const { return m_totalCard; }
    TextBlock* totalText() const { return m_total; }
    // "Incompleto: …", shown under the total when it leaves someone out.
    TextBlock* totalIncompleteText() const { return m_totalIncomplete; }
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* errorState() const { return m_error; }
    QLabel* noMatchLabel() const { return m_noMatch; }

protected:
    // What the list shows now.
    struct State {
        PartySearchFlow::Content content = PartySearchFlow::Content::Loading;
        bool canAdd = false;
        bool showsTotal = false;
        Decimal totalOwed;
        std::optional<QString> noMatch;
        QString emptyText;
        // How many people pass the search.
        qsizetype count = 0;
        // Some person's figure could not be read: the total leaves it out and says so.
        bool totalIncomplete = false;
    };

    // `open` opens a person's page; by default through the application's router. The screen calls
    // showState() once its flow is ready.
    PartyListScreen(ProviderContainer& container, PartySearchFlow& flow, PartyListLook look,
                    std::function<void(const QString& id)> open, QWidget* parent);

    virtual State state() const = 0;
    // Reads the list again.
    virtual void reload() = 0;
    // Opens the editor for a new person.
    virtual void add() = 0;
    virtual PartyTile* newTile(std::function<void(const QString& id)> open) = 0;
    // Shows the person at `index` of those who pass the search.
    virtual void fillTile(PartyTile* tile, qsizetype index) = 0;

    // Brings the screen up to date with state().
    void showState();
    // The tiles shown, in order.
    QList<PartyTile*> shownTiles() const;

private:
    void syncTiles(qsizetype count);

    PartyListLook m_look;
    std::function<void(const QString&)> m_open;
    IconButton* m_add;
    IconButton* m_refresh;
    QWidget* m_loader;
    EmptyState* m_error;
    ScreenIntro* m_intro;
    HubSearchField* m_search;
    KeyCard* m_totalCard;
    TextBlock* m_total;
    TextBlock* m_totalIncomplete;
    QLabel* m_noMatch;
    EmptyState* m_empty = nullptr;
    QWidget* m_emptyHolder;
    QWidget* m_tilesBox;
    QList<PartyTile*> m_tiles;
};

} // namespace verallo
