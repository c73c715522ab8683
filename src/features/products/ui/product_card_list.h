#pragma once

#include <QHash>
#include <QListView>
#include <QPointer>
#include <QVariantAnimation>

#include <memory>

namespace verallo {

class ProductImageCache;
class ProductListModel;
class ProductRowActions;
class ProductsListFlow;
class ThumbFades;

// The narrow layout's list: one card per visible product, 8 px apart, each with its thumbnail, name, price,
// stock, pack and category, and for admins an actions button. Only the cards on screen are drawn, so a
// shop of tens of thousands of products scrolls and filters without a pause. The cards rise into place
// the first time a list appears.
class ProductCardList : public QListView {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kThumbSide = 60;
    static constexpr int kActionsWidth = 40;

    ProductCardList(ProductsListFlow* flow, ProductListModel* model, std::shared_ptr<ProductImageCache> cache,
                    QWidget* parent = nullptr);
    ~ProductCardList() override;

    // Where row `index`'s card, and its actions button, are drawn (viewport coordinates).
    QRect cardRect(const QModelIndex& index) const;
    QRect actionsRect(const QModelIndex& index) const;
    ProductRowActions* rowActions() const { return m_actions; }

    // Plays the entrance of the rows on screen (at once under reduced motion).
    void playEntrance();
    QVariantAnimation* entrance() { return &m_entrance; }
    // The entrance value of `row` now: 0 before it starts, 1 once settled (it overshoots 1 on the way).
    qreal entranceValue(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<ProductsListFlow> m_flow;
    ProductRowActions* m_actions;
    ThumbFades* m_fades;
    QVariantAnimation m_entrance;
    int m_lastWidth = -1;
};

} // namespace verallo
