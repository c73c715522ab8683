/*
 * Checks how Location::parse splits a typed address. The path and the printed form keep their
 * percent-encoding, while segments and query parameters come out decoded. Either decoded part can
 * fail on its own and is then nullopt, leaving the other usable.
 */
#include "app/router/location.h"

#include <gtest/gtest.h>

#include <optional>

using namespace verallo;

namespace {

// An empty list or hash means there was nothing to decode; nullopt means decoding failed. shown is
// the path with its query but without the fragment, so /x#arriba prints as /x.
struct LocationCase {
    QString text;
    QString path;
    QString shown;
    std::optional<QStringList> segments;
    std::optional<QHash<QString, QString>> query;
};

void PrintTo(const LocationCase& row, std::ostream* out) {
    *out << row.text.toStdString();
}

class LocationParse : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocationParse, NormalizesThePathAndDecodesParts) {
    const auto& row = GetParam();
    const auto location = Location::parse(row.text);
    EXPECT_EQ(location.path(), row.path);
    EXPECT_EQ(location.toString(), row.shown);
    EXPECT_EQ(location.segments(), row.segments);
    EXPECT_EQ(location.queryParameters(), row.query);
}

using Query = QHash<QString, QString>;

// Splitting comes before decoding. In /unirse/%C3%B1and%C3%BA%2F1 the %2F stays inside its
// segment, giving two segments and not three, and t=%26%3D yields the value "&=" and not a new
// parameter. Empty segments vanish, so /mas//avisos/ becomes /mas/avisos, and a missing leading
// slash is added. "%zz" is not hexadecimal and "%4" is cut short, so both lose their segments but
// keep their path text.
INSTANTIATE_TEST_SUITE_P(
    Rows, LocationParse,
    ::testing::Values(
        LocationCase{"/", "/", "/", QStringList{}, Query{}},
        LocationCase{"/inicio", "/inicio", "/inicio", QStringList{"inicio"}, Query{}},
        LocationCase{"/mas//avisos/", "/mas/avisos", "/mas/avisos", QStringList{"mas", "avisos"}, Query{}},
        LocationCase{"mas/avisos", "/mas/avisos", "/mas/avisos", QStringList{"mas", "avisos"}, Query{}},
        LocationCase{"/x#arriba", "/x", "/x", QStringList{"x"}, Query{}},
        LocationCase{"/inventario?f=bajo&orden=nombre%20largo", "/inventario",
                     "/inventario?f=bajo&orden=nombre%20largo", QStringList{"inventario"},
                     Query{{"f", "bajo"}, {"orden", "nombre largo"}}},
        // "+" is a blank in a query only; a repeated name keeps its last value; a bare name is empty.
        LocationCase{"/a+b?q=uno+dos&q=tres&solo", "/a+b", "/a+b?q=uno+dos&q=tres&solo", QStringList{"a+b"},
                     Query{{"q", "tres"}, {"solo", ""}}},
        LocationCase{"/unirse/%C3%B1and%C3%BA%2F1", "/unirse/%C3%B1and%C3%BA%2F1",
                     "/unirse/%C3%B1and%C3%BA%2F1", QStringList{"unirse", QStringLiteral("ñandú/1")},
                     Query{}},
        LocationCase{"/x?t=%26%3D", "/x", "/x?t=%26%3D", QStringList{"x"}, Query{{"t", "&="}}},
        LocationCase{"/bad%zz", "/bad%zz", "/bad%zz", std::nullopt, Query{}},
        LocationCase{"/bad%4", "/bad%4", "/bad%4", std::nullopt, Query{}},
        // Bytes that are not UTF-8 are refused rather than guessed at.
        LocationCase{"/x?q=%E0%A4", "/x", "/x?q=%E0%A4", QStringList{"x"}, std::nullopt}));

} // namespace
