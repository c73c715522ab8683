#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace verallo {

// The modules of a QR code, row by row; true is a dark module. The quiet zone around it is not included.
struct QrMatrix {
    int version = 0;
    int size = 0;
    std::vector<bool> dark;

    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};

// `text` (as UTF-8) as a QR code of error-correction level L in the smallest version that holds it, the
// encoder choosing the modes of its parts. ArgumentError when it fits no version.
QrMatrix encodeQr(const QString& text);

// A QR code drawn `side` logical pixels square on a white card with rounded corners: black modules inside a
// quiet margin of `margin` pixels, the same in every theme, so that a camera reads it from the screen.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QString text, int side = 220, int margin = 10, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QrMatrix& matrix() const { return m_matrix; }
    int side() const { return m_side; }
    int margin() const { return m_margin; }
    // Where module `index` (0 to size) begins along either axis, in this widget's pixels: the edges are
    // rounded to whole pixels so that neighbouring modules meet without a seam.
    int edge(int index) const;

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QrMatrix m_matrix;
    int m_side;
    int m_margin;
};

} // namespace verallo
