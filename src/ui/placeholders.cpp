/*
 * Gives both inert component types their SR_COMPONENT entry, outside the header.
 */
#include "ui/placeholders.h"

namespace sr {

SR_COMPONENT(ToastExample);
SR_COMPONENT(CustomMenuDatabase);

}  // namespace sr
