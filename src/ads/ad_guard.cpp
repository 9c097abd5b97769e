/*
 * Counts ad failures and keeps only the newest message and context, until a reset clears all
 * three.
 */
#include "ads/ad_guard.h"

#include "engine/world.h"

namespace sr {

void AdExceptionReport::Report(const std::string& message, const std::string& context) {
    ++count_;
    lastMessage_ = message;
    lastContext_ = context;
}

void AdExceptionReport::Reset() {
    count_ = 0;
    lastMessage_->clear();
    lastContext_->clear();
}

}  // namespace sr
