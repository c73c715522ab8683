#pragma once

#include "app/ui/qr_code.h"

#include <QImage>
#include <QString>

#include <optional>

namespace verallo::test {

// What a QR code says, read back from its modules by a decoder of our own (levels and versions 1 to 10 of
// level L, the numeric, alphanumeric and byte modes; no error correction: the modules must be exact).
struct QrReading {
    QString text;
    int version = 0;
    // 'L', 'M', 'Q' or 'H'.
    char level = '?';
    int mask = -1;
    // The bits of the encoded segments, without the terminator and the padding.
    int segmentBits = 0;
    // What those segments would take in the version below (0 for version 1).
    int segmentBitsOneVersionDown = 0;
};

// The data codewords that version `version` at level L holds.
int qrLevelLDataCodewords(int version);

// Decodes `matrix`; none when it is not a well-formed code this reader knows.
std::optional<QrReading> readQr(const QrMatrix& matrix);

// The modules of the QR code drawn inside `area` of `image` (dark pixels on light): the finder pattern at
// the top left gives the module size, and each module is read at its centre. None when no code is found.
std::optional<QrMatrix> sampleQr(const QImage& image, const QRect& area);

} // namespace verallo::test
