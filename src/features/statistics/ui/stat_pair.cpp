/*
 * Puts two cards into one StatRow and gives both the same stretch, so that they share its width
 * evenly.
 */
#include "features/statistics/ui/stat_pair.h"

#include "app/ui/stat_card.h"

#include <QHBoxLayout>

namespace verallo {

StatRow* statPair(StatCard* left, StatCard* right) {
    auto* row = new StatRow({left, right});
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    layout->setSpacing(12);
    layout->setStretch(0, 1);
    layout->setStretch(1, 1);
    return row;
}

} // namespace verallo
