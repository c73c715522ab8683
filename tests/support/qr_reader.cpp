/*
 * Turns a picture of a QR code back into text. sampleQr finds the ink and samples one pixel per
 * module into a matrix; readQr takes such a matrix, reads its format bits, walks the data modules
 * while undoing the mask, puts the interleaved blocks back in order and parses the segments. Both
 * give an empty result at the first check that does not hold. readQr settles the version before it
 * uses the tables, which end at version 10.
 */
#include "support/qr_reader.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace verallo::test {

namespace {

// Level L, versions 1 to 10: error-correction codewords per block and number of blocks.
constexpr std::array<int, 11> kEccPerBlock{0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18};
// In both tables index 0 is a filler, so that a version is its own index.
constexpr std::array<int, 11> kBlocks{0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4};

// Modules left for codewords once the function patterns are taken out. Version 1 gives (16 + 128)
// * 1 + 64 = 208, which is 26 codewords; version 7 gives 1744 - 140 - 36 = 1568, which is 196.
int rawDataModules(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules;
}

std::vector<int> alignmentCentres(int version) {
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    const int size = version * 4 + 17;
    // The step is even and counted back from the far edge, so any unevenness falls next to the
    // fixed 6. Version 7 (size 45, three centres) has step 35 / 4 * 2 = 16, hence 38, 22 and 6.
    const int step = (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(static_cast<size_t>(count));
    centres[0] = 6;
    for (int i = count - 1, at = size - 7; i >= 1; --i, at -= step)
        centres[size_t(i)] = at;
    return centres;
}

// Which modules are finder, separator, timing, alignment, format or version modules.
std::vector<bool> functionModules(int version) {
    const int size = version * 4 + 17;
    std::vector<bool> function(size_t(size) * size_t(size));
    const auto mark = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < size && y < size)
            function[size_t(y) * size_t(size) + size_t(x)] = true;
    };
    // Each corner block covers a finder, its separator and the format modules beside it; column 6
    // and row 6 are the timing lines.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x <= 8 && y <= 8) || (x >= size - 8 && y <= 8) || (x <= 8 && y >= size - 8) || x == 6 ||
                y == 6)
                mark(x, y);
    const std::vector<int> centres = alignmentCentres(version);
    const int last = int(centres.size()) - 1;
    for (int i = 0; i <= last; ++i)
        for (int j = 0; j <= last; ++j) {
            // These three places belong to the finder patterns, so no alignment pattern is drawn
            // there.
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    mark(centres[size_t(i)] + dx, centres[size_t(j)] + dy);
        }
    // The version information sits in two mirrored blocks, beside the top-right and the
    // bottom-left finder.
    if (version >= 7)
        for (int a = 0; a < 6; ++a)
            for (int b = size - 11; b < size - 8; ++b) {
                mark(b, a);
                mark(a, b);
            }
    return function;
}

// True where the mask inverts the module in column x and row y. Inverting twice restores a module,
// so readQr undoes the mask by comparing with this.
bool masked(int mask, int x, int y) {
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (x / 3 + y / 2) % 2 == 0;
    case 5:
        return x * y % 2 + x * y % 3 == 0;
    case 6:
        return (x * y % 2 + x * y % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// The 15 format bits of the first copy, bit i at position i.
int formatBits(const QrMatrix& m) {
    int bits = 0;
    const auto put = [&](int i, bool dark) { bits |= int(dark) << i; };
    for (int i = 0; i <= 5; ++i)
        put(i, m.at(8, i));
    // The path goes down column 8 and then left along row 8, stepping over index 6 in both, where
    // the timing lines cross.
    put(6, m.at(8, 7));
    put(7, m.at(8, 8));
    put(8, m.at(7, 8));
    for (int i = 9; i < 15; ++i)
        put(i, m.at(14 - i, 8));
    return bits;
}

// The format (level bits and mask) closest to `bits`, when at most three bits away.
std::optional<int> formatData(int bits) {
    int best = -1;
    int bestDistance = 16;
    // Builds the full 15-bit code of each format: five data bits, ten check bits from a polynomial
    // division, and a fixed XOR pattern. Two valid codes differ in at least seven bits, so no more
    // than one can be within three.
    for (int data = 0; data < 32; ++data) {
        int remainder = data;
        for (int i = 0; i < 10; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
        const int code = ((data << 10) | remainder) ^ 0x5412;
        const int distance = std::popcount(unsigned(code ^ bits));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = data;
        }
    }
    if (bestDistance > 3)
        return std::nullopt;
    return best;
}

// Takes bit fields off a byte list, highest bit first and across byte borders. m_at counts bits:
// m_at >> 3 is the byte and m_at & 7 the bit in it.
class BitReader {
public:
    explicit BitReader(std::vector<int> bytes) : m_bytes(std::move(bytes)) {}
    int left() const { return int(m_bytes.size()) * 8 - m_at; }
    int position() const { return m_at; }
    int read(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_at)
            value = (value << 1) | ((m_bytes[size_t(m_at >> 3)] >> (7 - (m_at & 7))) & 1);
        return value;
    }

private:
    std::vector<int> m_bytes;
    int m_at = 0;
};

// Width of the character count that follows the mode (1 digits, 2 alphanumeric, otherwise bytes).
// It grows at version 10, so the same bytes need 8 bits more there than in version 9.
int countBits(int mode, int version) {
    const bool large = version >= 10;
    switch (mode) {
    case 1:
        return large ? 12 : 10;
    case 2:
        return large ? 11 : 9;
    default:
        return large ? 16 : 8;
    }
}

// Payload only, without mode and count. Eight digits take 2 * 10 + 7 = 27 bits, five alphanumeric
// characters 2 * 11 + 6 = 28.
int segmentDataBits(int mode, int count) {
    switch (mode) {
    case 1:
        return count / 3 * 10 + (count % 3 == 2 ? 7 : count % 3 == 1 ? 4 : 0);
    case 2:
        return count / 2 * 11 + (count % 2) * 6;
    default:
        return count * 8;
    }
}

} // namespace

// `version` must be 1 to 10, as it indexes the tables directly. Version 10 has 2768 / 8 = 346
// codewords, less 18 * 4 for error correction: 274.
int qrLevelLDataCodewords(int version) {
    const int blocks = kBlocks[size_t(version)];
    return rawDataModules(version) / 8 - kEccPerBlock[size_t(version)] * blocks;
}

std::optional<QrReading> readQr(const QrMatrix& m) {
    if (m.size < 21 || (m.size - 17) % 4 != 0)
        return std::nullopt;
    QrReading reading;
    reading.version = (m.size - 17) / 4;
    if (reading.version > 10)
        return std::nullopt;
    const std::optional<int> format = formatData(formatBits(m));
    if (!format)
        return std::nullopt;
    // The level bits do not follow strength, hence the odd order of the letters. Format 13 is 01
    // 101 in binary: level L, mask 5.
    reading.level = "MLHQ"[*format >> 3];
    reading.mask = *format & 7;
    if (reading.level != 'L')
        return std::nullopt;

    // The codeword bits, in the zigzag of two-module columns from the bottom right.
    const std::vector<bool> function = functionModules(reading.version);
    const int total = rawDataModules(reading.version) / 8;
    std::vector<int> raw(static_cast<size_t>(total));
    int bit = 0;
    for (int right = m.size - 1; right >= 1; right -= 2) {
        // Column 6 is a timing line and belongs to no pair: after columns 8 and 7 come 5 and 4.
        if (right == 6)
            right = 5;
        for (int vert = 0; vert < m.size; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                // Pairs alternate in direction, starting upward: in version 1, 20 goes up (21 & 2
                // is 0) and 18 down. The jump from 6 to 5 keeps this, with 8 up and 5 down.
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? m.size - 1 - vert : vert;
                // The second test drops modules left over after the last whole codeword, which
                // would index past `raw`. Version 2 has 359 modules for 44 codewords, so 7 are
                // left.
                if (function[size_t(y) * size_t(m.size) + size_t(x)] || bit >= total * 8)
                    continue;
                const bool dark = m.at(x, y) != masked(reading.mask, x, y);
                raw[size_t(bit >> 3)] |= int(dark) << (7 - (bit & 7));
                ++bit;
            }
    }

    // The data codewords of the blocks, which are interleaved.
    const int blocks = kBlocks[size_t(reading.version)];
    const int ecc = kEccPerBlock[size_t(reading.version)];
    // When the codewords do not divide evenly, the last blocks hold one data codeword more.
    // Version 10 spreads 346 over 4 blocks: two with 68 and two with 69.
    const int shortBlocks = blocks - total % blocks;
    const int shortData = total / blocks - ecc;
    std::vector<std::vector<int>> data(static_cast<size_t>(blocks));
    int at = 0;
    // Blocks take one codeword each in turn; the extra round at i == shortData serves only the
    // longer ones. The error-correction codewords behind them stay unread.
    for (int i = 0; i <= shortData; ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < shortData || b >= shortBlocks)
                data[size_t(b)].push_back(raw[size_t(at++)]);
    std::vector<int> stream;
    for (const auto& block : data)
        stream.insert(stream.end(), block.begin(), block.end());

    static const char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    BitReader reader(stream);
    QByteArray bytes;
    while (reader.left() >= 4) {
        const int mode = reader.read(4);
        // Mode 0 is the terminator. A full code may lack room for it and then ends through the
        // loop condition.
        if (mode == 0)
            break;
        if (mode != 1 && mode != 2 && mode != 4)
            return std::nullopt;
        const int count = reader.read(countBits(mode, reading.version));
        // Covers the whole payload at once, so the reads below stay within the stream.
        if (reader.left() < segmentDataBits(mode, count))
            return std::nullopt;
        reading.segmentBitsOneVersionDown +=
            4 + countBits(mode, reading.version - 1) + segmentDataBits(mode, count);
        if (mode == 1) {
            for (int left = count; left > 0; left -= 3) {
                const int digits = std::min(left, 3);
                const int value = reader.read(digits == 3 ? 10 : digits == 2 ? 7 : 4);
                // Padding brings back leading zeros: a group of three digits read as 7 becomes
                // 007.
                bytes += QByteArray::number(value).rightJustified(digits, '0');
            }
        } else if (mode == 2) {
            for (int left = count; left > 0; left -= 2) {
                if (left >= 2) {
                    const int pair = reader.read(11);
                    // Eleven bits reach 2047, but the highest pair is 44 * 45 + 44 = 2024;
                    // anything above would index past the alphabet.
                    if (pair >= 45 * 45)
                        return std::nullopt;
                    bytes += kAlphanumeric[pair / 45];
                    bytes += kAlphanumeric[pair % 45];
                } else {
                    const int single = reader.read(6);
                    if (single >= 45)
                        return std::nullopt;
                    bytes += kAlphanumeric[single];
                }
            }
        } else {
            for (int i = 0; i < count; ++i)
                bytes += char(reader.read(8));
        }
        reading.segmentBits = reader.position();
    }
    // There is no version 0, so the sum gathered for it is dropped.
    if (reading.version == 1)
        reading.segmentBitsOneVersionDown = 0;
    reading.text = QString::fromUtf8(bytes);
    return reading;
}

std::optional<QrMatrix> sampleQr(const QImage& image, const QRect& area) {
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The box around all dark pixels in `area` is taken as the code, so any other dark mark there
    // would stretch it.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isEmpty())
        return std::nullopt;
    // The top row of the top-left finder pattern is seven modules of ink.
    int run = 0;
    while (box.left() + run <= box.right() && dark(box.left() + run, box.top()))
        ++run;
    const qreal module = run / 7.0;
    // A run of 28 pixels makes a module 4 wide, and a box 84 wide then has 21 modules.
    const int size = int(std::lround(box.width() / module));
    if (size < 21 || (size - 17) % 4 != 0)
        return std::nullopt;
    QrMatrix matrix;
    matrix.version = (size - 17) / 4;
    matrix.size = size;
    matrix.dark.resize(size_t(size) * size_t(size));
    // The steps come from the whole box, not from the short run, so that run's rounding does not
    // add up across the code.
    const qreal stepX = qreal(box.width()) / size;
    const qreal stepY = qreal(box.height()) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            matrix.dark[size_t(y) * size_t(size) + size_t(x)] =
                dark(box.left() + int((x + 0.5) * stepX), box.top() + int((y + 0.5) * stepY));
    return matrix;
}

} // namespace verallo::test
