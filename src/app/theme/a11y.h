#pragma once

namespace verallo {

// The device's reading aids: a text size of three steps (1.0, 1.15 or 1.3) and a high-contrast switch.
struct A11y {
    double textScale = 1.0;
    bool highContrast = false;
    bool operator==(const A11y&) const = default;
};

} // namespace verallo
