#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace verallo {

class ClockAnimation;
class IconButton;

// The bar after a sale: a check mark, the sale's message, "Compartir comprobante", "Imprimir comprobante"
// and "DESHACER", over a line that runs out in the bar's 5 s of life. It sits at the bottom of its parent
// and removes itself when its life ends or an action is pressed (sharing and printing keep it).
class SaleUndoBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLifeMs = 5000;
    static constexpr int kMargin = 16;
    static constexpr int kMaxWidth = 560;

    SaleUndoBar(const QString& message, std::function<void()> onUndo, std::function<void()> onShare,
                std::function<void()> onPrint, QWidget* parent);

    QString message() const;
    QPushButton* undoButton() const { return m_undo; }
    IconButton* shareButton() const { return m_share; }
    IconButton* printButton() const { return m_print; }
    ClockAnimation* life() const { return m_life; }
    // Hides the bar and lets it go.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* m_message;
    IconButton* m_share;
    IconButton* m_print;
    QPushButton* m_undo;
    ClockAnimation* m_life;
};

} // namespace verallo
