#pragma once
// GETID's search: the special titles, the waits and retries around the
// window search, and the bookkeeping that tells a repeated search from a new
// one. ACW with ID 0 searches again through it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kobu {

class TUScript;

struct GetIdRequest {
  std::u16string title;  // kNoTitleMarker for a Null title
  std::u16string className;
  std::int64_t waitMilliseconds = 0;  // < 0: until found or stopped
  std::u16string childTitle;
  bool browser = false;  // the recorder's ACW(GETID(..., "IEFRAME")) form
};

// The window ID of the window found, or -1.
std::int64_t GetWindowId(TUScript& engine, const GetIdRequest& request);

// The wait argument in seconds as milliseconds: truncated, a positive wait
// below a millisecond is one, beyond the clock's range it is the largest.
std::int64_t WaitMilliseconds(double seconds);

}  // namespace kobu
