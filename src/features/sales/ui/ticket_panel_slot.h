#pragma once

#include <QPointer>
#include <QWidget>

namespace verallo {

// The place of the ticket panel on the right of the wide new-sale layout: 340 px wide (wider on a wide
// window: a third of the row it sits in, at most 460 px, so that the lines' names are not cut to a few
// letters) and the full height under the offline band, on the card background with a separator along its left
// edge. It holds the panel given to it (the cart's lines, total and charge button); until then it stays
// empty.
class TicketPanelSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kMaxWidth = 460;

    // The slot's width in a row `rowWidth` wide.
    static int widthFor(int rowWidth);

    explicit TicketPanelSlot(QWidget* parent = nullptr);

    // Puts `panel` in the slot, replacing the one there; the slot takes ownership.
    void setPanel(QWidget* panel);
    QWidget* panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_row;
};

} // namespace verallo
