#pragma once

#include <QString>

#include <ostream>

// Readable QString values in the failures of tests (GoogleTest finds it by the argument's namespace).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
