#pragma once

#include "app/state/provider_watcher.h"
#include "features/more/data/hub_menu.h"

#include <QWidget>

#include <optional>

namespace verallo {

class HubSearchField;
class ThemedBody;

// "Mi negocio", the fifth tab: the shop's tools in five groups, a search over them, the notice bell, the
// settings gear and the data-status tile. A single list on narrow windows; a two-column board of cards from
// 760 px. While the search field holds more than blanks, the results take the place of everything under
// the header.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    explicit MoreScreen(ProviderContainer& container, QWidget* parent = nullptr);

    HubSearchField* searchField() const { return m_search; }
    bool isWide() const { return m_shown && m_shown->wide; }
    bool isSearching() const { return m_shown && !m_shown->query.isEmpty(); }
    // What shows now, header included; rebuilt whenever what it depends on changes. Empty until the hub is
    // first shown.
    QWidget* content() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Everything the content is made from.
    struct Shape {
        bool wide = false;
        bool basic = false;
        HubAccess access;
        // The typed text while searching, else empty.
        QString query;
        bool operator==(const Shape&) const = default;
    };

    Shape currentShape();
    void refresh();
    QWidget* build();
    QWidget* buildNarrow(const Shape& shape);
    QWidget* buildWide(const Shape& shape);
    QWidget* narrowHeader();
    QWidget* wideHeader();
    QWidget* narrowGroups(const Shape& shape);
    QWidget* board(const Shape& shape);
    QWidget* results(const Shape& shape);

    ProviderWatcher m_watch;
    HubSearchField* m_search = nullptr;
    ThemedBody* m_body = nullptr;
    std::optional<Shape> m_shown;
};

} // namespace verallo
