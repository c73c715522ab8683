#pragma once

#include <QLayout>
#include <QList>

namespace verallo {

// Lays its items out in a row that wraps onto further lines when the width runs out, each line's items
// centred on its height. Items keep their size hints (an item wider than the width gets the width). Items
// are `horizontalSpacing` apart unless a spacing added between them says otherwise.
class FlowLayout : public QLayout {
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // A gap of `width` instead of the spacing before the next item (between groups); none at a line's start.
    void addSpacing(int width);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_horizontal;
    int m_vertical;
};

} // namespace verallo
