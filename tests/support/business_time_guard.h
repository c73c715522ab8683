#pragma once

#include "core/time/business_time.h"

namespace verallo::test {

// Business time is process-wide: a test that changes the rules or the zone holds one of these so that it
// starts from the defaults and leaves them behind for the next test.
class BusinessTimeGuard {
public:
    BusinessTimeGuard() { resetBusinessTime(); }
    ~BusinessTimeGuard() { resetBusinessTime(); }
    BusinessTimeGuard(const BusinessTimeGuard&) = delete;
    BusinessTimeGuard& operator=(const BusinessTimeGuard&) = delete;
};

} // namespace verallo::test
