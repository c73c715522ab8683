#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace verallo::test {

// Holds the device's zone (the C library's, which local times follow) at `zone`, a POSIX TZ text such as
// "CST5CDT" or "CET-1", and puts the one before back. The suite runs on UTC, where a UTC time passed off as
// a local one reads right: a test of what the user sees as a time holds another zone.
class DeviceZone {
public:
    explicit DeviceZone(const char* zone) {
        if (const char* before = std::getenv("TZ"))
            m_before = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~DeviceZone() {
        if (m_before)
            setenv("TZ", m_before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    DeviceZone(const DeviceZone&) = delete;
    DeviceZone& operator=(const DeviceZone&) = delete;

private:
    std::optional<std::string> m_before;
};

} // namespace verallo::test
