#pragma once
// The GUI program's own window messages and identifiers. Other instances post
// MsgOpenFromOther by number, so the values are fixed.

#include <windows.h>

namespace kobu::gui {

inline constexpr UINT MsgPlayAtStart = 0x8002;
inline constexpr UINT MsgRecordAtStart = 0x8004;
inline constexpr UINT MsgTrayNotify = 0x8006;
inline constexpr UINT MsgIntoTray = 0x8008;
inline constexpr UINT MsgOpenFromOther = 0x800A;
inline constexpr UINT MsgLoadSchedule = 0x800C;
inline constexpr UINT MsgReprogramWake = 0x80CA;
inline constexpr UINT MsgReExecute = 0x80CC;

// A starting instance finds the running one by this class name.
inline constexpr wchar_t kMainWindowClass[] = L"TFOya.UnicodeClass";
inline constexpr wchar_t kStopWindowClass[] = L"TFTeisi.UnicodeClass";
inline constexpr wchar_t kLogWindowClass[] = L"TKobuLog.UnicodeClass";

// The system menu's own Minimize item.
inline constexpr UINT kMinimizeCommand = 10;

}  // namespace kobu::gui
