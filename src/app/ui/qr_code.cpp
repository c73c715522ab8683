/*
 * Encodes text with libqrencode into a matrix of booleans and paints it as filled squares on a
 * rounded card. The view encodes once, in its constructor, so text that cannot be encoded throws
 * there and painting only reads the stored matrix.
 */
#include "app/ui/qr_code.h"

#include "app/theme/app_colors.h"
#include "core/errors.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace verallo {

namespace {

constexpr qreal kCornerRadius = 12;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QrMatrix encodeQr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Version 0: the smallest that holds the text. Case-sensitive, so that the text comes back as it was.
    std::unique_ptr<QRcode, QrFree> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!code)
        throw ArgumentError(QStringLiteral("text too long for a QR code (%1 bytes)").arg(bytes.size()));
    QrMatrix matrix;
    matrix.version = code->version;
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    // The encoder gives one byte per module, row by row; only the lowest bit tells dark from
    // light, the others are flags.
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

// m_text must stay declared before m_matrix, which is encoded from it.
QrCodeView::QrCodeView(QString text, int side, int margin, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_matrix(encodeQr(m_text)), m_side(side), m_margin(margin) {
    setFixedSize(side, side);
}

int QrCodeView::edge(int index) const {
    const qreal room = m_side - 2 * m_margin;
    // Rounding each exact position keeps errors from adding up: with side 220, margin 10 and 21
    // modules, edge(1) is 20, edge(2) is 29 and edge(21) is 210.
    return m_margin + int(std::lround(room * index / m_matrix.size));
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::codePaper());
    painter.drawRoundedRect(QRectF(0, 0, m_side, m_side), kCornerRadius, kCornerRadius);
    // Square modules with hard edges: a scanner reads sharp contrast best.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = AppColors::codeInk();
    // A QRect made of two points includes the second one, hence the - 1: module 0 fills pixels 10
    // to 19 when module 1 begins at 20.
    for (int y = 0; y < m_matrix.size; ++y)
        for (int x = 0; x < m_matrix.size; ++x)
            if (m_matrix.at(x, y))
                painter.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)),
                                 ink);
}

} // namespace verallo
