#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSize>

#include <algorithm>

namespace verallo::test {

// A small picture of one colour as JPEG bytes, as a picker or a camera gives them.
inline QByteArray sampleJpeg(QSize size = {40, 30}, QColor color = QColor(0x33, 0x99, 0x66)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// A product shot as a phone takes it: a light, slightly uneven wall, a red can with a shine and a dark label
// standing in the middle, some noise.
inline QImage productShot(QSize size = {1600, 1200}) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 0, size.height());
    wall.setColorAt(0, QColor(224, 222, 215));
    wall.setColorAt(1, QColor(200, 198, 190));
    painter.fillRect(image.rect(), wall);
    const QRectF can(size.width() * 0.38, size.height() * 0.22, size.width() * 0.24, size.height() * 0.6);
    QLinearGradient body(can.topLeft(), can.topRight());
    body.setColorAt(0, QColor(120, 10, 20));
    body.setColorAt(0.35, QColor(225, 40, 45));
    body.setColorAt(0.5, QColor(250, 150, 150));
    body.setColorAt(1, QColor(110, 8, 16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(can, 24, 24);
    painter.setBrush(QColor(30, 30, 90));
    painter.drawRect(can.adjusted(0, can.height() * 0.4, 0, -can.height() * 0.35));
    painter.end();
    quint32 seed = 7;
    for (int y = 0; y < size.height(); y += 3)
        for (int x = 0; x < size.width(); x += 5) {
            seed = seed * 1664525u + 1013904223u;
            const int shift = int(seed >> 28) - 8;
            const QColor c = image.pixelColor(x, y);
            image.setPixelColor(x, y,
                                QColor(std::clamp(c.red() + shift, 0, 255),
                                       std::clamp(c.green() + shift, 0, 255),
                                       std::clamp(c.blue() + shift, 0, 255)));
        }
    return image;
}

// `image` in a file format ("JPG", "PNG").
inline QByteArray encodedImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

} // namespace verallo::test
