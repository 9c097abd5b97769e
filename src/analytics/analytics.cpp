// Reporting front ends (placeholder bodies until the SDK stand-ins land).

#include "analytics/analytics.h"

namespace sr {

void AnalyticsManager::SendAnalatics(const std::string&, const std::string&) {}
void AnalyticsManager::SendAnalatics(const std::string&, const std::string&, const std::string&) {}
void AnalyticsManager::Progression(ProgressionStatus, const std::string&) {}
void EventReporting::ReportAdEvent(AdAction, AdType, const std::string&, const std::string&) {}
void EventReporting::ReportAdOutcome(AdType, const std::string&) {}

}  // namespace sr
