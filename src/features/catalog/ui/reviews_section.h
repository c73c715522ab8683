#pragma once

#include "app/ui/key_card.h"
#include "core/state/state.h"

#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace verallo {

class ReviewsFlow;
class TextBlock;
class VeralloLoader;

// "Opiniones de tus clientes": the average out of 5 and the number of reviews, then the reviews ten at a
// time with their stars, name, date and comment (all as plain text: a comment holding a link or markup shows
// it as typed), and "Ver más opiniones" while the server has more.
class ReviewsSection : public KeyCard {
    Q_OBJECT
public:
    // Glyphs of the stars, as the kit draws them.
    static constexpr VrIcon kStar{0xE838};
    static constexpr VrIcon kStarOutline{0xE83A};

    explicit ReviewsSection(ProviderContainer& container, QWidget* parent = nullptr);

    ReviewsFlow* flow() const { return m_flow; }
    // The line shown instead of the list (failed or no reviews); hidden otherwise.
    TextBlock* stateLine() const { return m_state; }
    QLabel* average() const { return m_average; }
    TextBlock* countLine() const { return m_countLine; }
    QPushButton* moreButton() const { return m_more; }
    // One row per review shown, top to bottom.
    QList<QWidget*> reviewRows() const { return m_rows; }
    // How many filled stars the row `index` draws.
    int filledStars(int index) const;

private:
    void refresh();

    ReviewsFlow* m_flow;
    VeralloLoader* m_loader;
    TextBlock* m_state;
    QWidget* m_summary;
    QLabel* m_average;
    TextBlock* m_countLine;
    QVBoxLayout* m_list;
    QList<QWidget*> m_rows;
    QPushButton* m_more;
};

} // namespace verallo
