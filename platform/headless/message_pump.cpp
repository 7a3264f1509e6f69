#include "platform/message_pump.h"

namespace kobu::platform {

// No windows exist in the headless build.
void ProcessThreadMessages() {}

}  // namespace kobu::platform
