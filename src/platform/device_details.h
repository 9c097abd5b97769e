#pragma once
// What the app knows about itself and the device: product name, version,
// package identifier, device model and memory, and today's date in the short
// form of the device's culture (12/23/2026 for "en-US").

#include <optional>
#include <string>

#include "platform/platform_settings.h"

namespace sr {

class Platform;

class DeviceDetails {
public:
    explicit DeviceDetails(Platform& platform) : platform_(platform) {}

    static const char* productName() { return "Stack Run"; }
    static const char* version();
    static const char* packageId() { return "com.stackrun.game"; }

    std::string deviceModel() const;
    int systemMemoryMB() const;
    int refreshRate() const;
    const std::string& culture() const;

    // The fixed date of the settings or of SetFixedDate, else the machine's local date.
    CalendarDate Today() const;
    std::string ShortDate() const;
    void SetFixedDate(std::optional<CalendarDate> date);

private:
    Platform& platform_;
};

}  // namespace sr
