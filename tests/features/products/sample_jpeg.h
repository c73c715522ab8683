#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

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

} // namespace verallo::test
