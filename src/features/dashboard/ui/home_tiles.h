#pragma once

#include "app/ui/press_surface.h"
#include "features/dashboard/data/home_actions.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace verallo {

class TextLine;

// The small semibold heading over a group of the dashboard ("Para atender ahora").
QWidget* sectionTitle(const QString& text);

// One line of "Para atender ahora": a full-width card in the tile's background with a border of its tint,
// the icon on a tinted square, the title in the tint over the subtitle, and a chevron. A tap (or Space or
// Enter) runs `onTap`. A view keeps the tint it was made with: one view per kind of tile.
class AttentionTileView : public Surface {
    Q_OBJECT
public:
    AttentionTileView(AttentionTile tile, std::function<void()> onTap, QWidget* parent = nullptr);

    const AttentionTile& tile() const { return m_tile; }
    void setTile(const AttentionTile& tile);
    QString title() const;
    QString subtitle() const;

private:
    void apply();

    AttentionTile m_tile;
    TextLine* m_title;
    TextLine* m_subtitle;
};

// The quick actions as one row of equal tiles 8 px apart (icon over a label of up to two lines, at least
// 100 px high); each calls `run` with its action. "Por cobrar" and "Me llegó mercancía" are the tour's.
QWidget* actionTiles(const QList<QuickAction>& actions, const std::function<void(HomeAction)>& run);

// The wide layout's compact form of an action: a card with the icon on a soft accent square over the label
// on one line.
QWidget* actionShortcut(const QuickAction& action, const std::function<void(HomeAction)>& run);

} // namespace verallo
