// App and device details (see device_details.h).

#include "platform/device_details.h"

#include <ctime>

#include "platform/platform.h"

#ifndef STACKRUN_VERSION
// Answers questions about the app and device by reading the world's device record and the platform
// settings at each call, so changes there show at once. Only the version is fixed at build time,
// with this value used when the build defines none.
#define STACKRUN_VERSION "0.0.0"
#endif

namespace sr {

const char* DeviceDetails::version() {
    return STACKRUN_VERSION;
}

std::string DeviceDetails::deviceModel() const {
    return platform_.world().device().deviceModel;
}

int DeviceDetails::systemMemoryMB() const {
    return platform_.world().device().systemMemoryMB;
}

int DeviceDetails::refreshRate() const {
    return platform_.world().device().refreshRate;
}

const std::string& DeviceDetails::culture() const {
    return platform_.settings().culture;
}

CalendarDate DeviceDetails::Today() const {
    if (platform_.settings().date) return *platform_.settings().date;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The C library counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DeviceDetails::ShortDate() const {
    return FormatShortDate(Today(), culture());
}

void DeviceDetails::SetFixedDate(std::optional<CalendarDate> date) {
    nlohmann::json doc;
    if (date) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date->year, date->month, date->day);
        doc["device"]["date"] = buf;
    } else {
        // An explicit null keeps the key in the document, so the call still says something about
        // the date instead of passing an empty change.
        doc["device"]["date"] = nullptr;
    }
    platform_.Configure(doc, "fixed date");
}

}  // namespace sr
