// Without a display nothing receives input: the recording device keeps a
// model of keys, cursor and clipboard so that scripts see consistent answers.

#include "platform/input.h"

#include "platform/input_recorder.h"

namespace kobu::platform {

std::unique_ptr<InputDevice> CreateInputDevice() { return std::make_unique<RecordingInputDevice>(); }

}  // namespace kobu::platform
