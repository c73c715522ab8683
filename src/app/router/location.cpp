/*
 * Splits a navigation target into a normalized path, raw segments and query text, and decodes
 * percent-escapes only on request. parse settles the encoded form; segments, decodedPath and
 * queryParameters derive from it through percentDecode, and one malformed escape empties the whole
 * result.
 */
#include "app/router/location.h"

#include <QStringDecoder>

namespace verallo {

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> percentDecode(const QString& text) {
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    // Works on UTF-8 bytes so that literal and escaped characters can mix: "ñ" and "%C3%B1" both
    // add the bytes C3 B1.
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Both digits must exist: for "%4" the size is 2, and 0 + 2 reaches it, so decoding fails.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(char16_t(uchar(utf8[i + 1])));
        const int low = hexValue(char16_t(uchar(utf8[i + 2])));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

Location Location::parse(const QString& text) {
    QString rest = text.trimmed();
    // The fragment goes first, so a "?" inside it starts no query: "/a#b?c" is just "/a".
    if (const auto hash = rest.indexOf(u'#'); hash >= 0)
        rest.truncate(hash);
    Location location;
    if (const auto question = rest.indexOf(u'?'); question >= 0) {
        location.m_query = rest.mid(question + 1);
        rest.truncate(question);
    }
    location.m_rawSegments = rest.split(u'/', Qt::SkipEmptyParts);
    location.m_path = u'/' + location.m_rawSegments.join(u'/');
    return location;
}

QString Location::toString() const {
    return m_query.isEmpty() ? m_path : m_path + u'?' + m_query;
}

std::optional<QStringList> Location::segments() const {
    QStringList decoded;
    decoded.reserve(m_rawSegments.size());
    for (const auto& raw : m_rawSegments) {
        auto segment = percentDecode(raw);
        if (!segment)
            return std::nullopt;
        decoded.append(*segment);
    }
    return decoded;
}

std::optional<QString> Location::decodedPath() const {
    const auto decoded = segments();
    if (!decoded)
        return std::nullopt;
    return u'/' + decoded->join(u'/');
}

std::optional<QHash<QString, QString>> Location::queryParameters() const {
    QHash<QString, QString> parameters;
    for (const auto& pair : m_query.split(u'&', Qt::SkipEmptyParts)) {
        const auto equals = pair.indexOf(u'=');
        QString name = equals < 0 ? pair : pair.left(equals);
        QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // Plus signs become blanks before decoding, so an escaped "%2B" still comes out as a real
        // plus. Only the first "=" splits: "a=b=c" gives "a" the value "b=c".
        auto decodedName = percentDecode(name.replace(u'+', u' '));
        auto decodedValue = percentDecode(value.replace(u'+', u' '));
        if (!decodedName || !decodedValue)
            return std::nullopt;
        parameters.insert(*decodedName, *decodedValue);
    }
    return parameters;
}

} // namespace verallo
