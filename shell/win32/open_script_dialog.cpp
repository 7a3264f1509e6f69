/*
 * Shows the standard open-file dialog for script files with a repeat-count field under it.
 * ShowOpenScriptDialog builds a child template in memory, loads GetOpenFileNameW from comdlg32.dll
 * and passes a DialogState through lCustData. The hook keeps that pointer in the dialog's user
 * data, adds the label, edit and up-down controls below the placeholder, and reads the count back
 * when the dialog is destroyed. Path and count are returned only when the dialog ends with a file
 * chosen.
 */
#include "shell/win32/open_script_dialog.h"

#include <windows.h>
// <windows.h> first: the headers below need its types
#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <string_view>
#include <vector>

#include "engine/variables.h"
#include "platform/win32/system_library.h"
#include "shell/win32/wide_text.h"

namespace kobu::gui {

namespace {

constexpr int kPlaceholderId = 1119;  // stc32: where the standard controls go
constexpr int kCountEditId = 3001;
constexpr int kCountSpinId = 3002;
constexpr int kCountMaximum = 999999999;
// Description and pattern pairs. The literal's own terminator after the last \0 gives the double
// null that ends the list.
constexpr wchar_t kFilter[] = L"KBScript Files (*.KBS)\0*.KBS\0";

struct DialogState {
  Language language;
  int count = 1;
};

// Builds the child template: a 207x96 box in 8-point MS Sans Serif holding only
// the placeholder static (0,0 204x76); the strip below it gets the count field.
class ChildTemplate {
 public:
  // Writes a DLGTEMPLATE header and one DLGITEMTEMPLATE as 16-bit words, with sizes in dialog
  // units.
  ChildTemplate() {
    Add32(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL | DS_SETFONT);
    Add32(0);             // extended style
    words_.push_back(1);  // one control
    for (WORD value : {0, 0, 207, 96}) words_.push_back(value);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // default class
    words_.push_back(0);  // no title
    words_.push_back(8);
    AddText(L"MS Sans Serif");
    // An item template must start on a DWORD boundary; an even word count from an aligned start
    // gives that.
    Align();
    Add32(WS_CHILD | SS_LEFT);
    Add32(0);
    for (WORD value : {0, 0, 204, 76}) words_.push_back(value);
    words_.push_back(kPlaceholderId);
    // 0xFFFF marks the next word as a predefined class atom instead of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(0x0082);  // static
    words_.push_back(0);       // no text
    words_.push_back(0);       // no creation data
  }
  // The dialog reads the template from this address (DWORD aligned by the vector's allocator).
  HINSTANCE Handle() { return reinterpret_cast<HINSTANCE>(words_.data()); }

 private:
  void Add32(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void AddText(std::wstring_view text) {
    for (wchar_t c : text) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
  }
  void Align() {
    if (words_.size() % 2 != 0) words_.push_back(0);
  }
  std::vector<WORD> words_;
};

// Maps the placeholder's screen rectangle to dialog client coordinates and lays the controls out 4
// pixels under it.
void AddCountField(HWND dialog, DialogState& state) {
  HWND placeholder = GetDlgItem(dialog, kPlaceholderId);
  RECT box{};
  GetWindowRect(placeholder, &box);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
  const int top = box.bottom + 4;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
  const std::u16string label =
      state.language == Language::Japanese ? std::u16string(u"  実行回数:") : std::u16string(u"  Number of times:");
  HWND text = CreateWindowExW(0, L"STATIC", W(label), WS_CHILD | WS_VISIBLE, 6, top + 4, 110, 22, dialog, nullptr,
                              instance, nullptr);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"1", WS_CHILD | WS_VISIBLE | ES_NUMBER, 122, top, 90, 22,
                              dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCountEditId)), instance, nullptr);
  // Nine digits hold kCountMaximum, and ES_NUMBER admits digits only.
  SendMessageW(edit, EM_SETLIMITTEXT, 9, 0);
  // With UDS_SETBUDDYINT, the spin writes its position into the edit. Its range of 1 to
  // kCountMaximum matches the clamp in ReadCount.
  HWND spin =
      CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                      WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0,
                      0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCountSpinId)), instance, nullptr);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageW(spin, UDM_SETRANGE32, 1, kCountMaximum);
  SendMessageW(spin, UDM_SETPOS32, 0, state.count);
  for (HWND control : {text, edit}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Text that does not parse, such as an empty field, keeps the earlier count. Otherwise the value
// is clamped, e.g. 0 becomes 1.
void ReadCount(HWND dialog, DialogState& state) {
  std::int64_t value = 0;
  const std::u16string text = WindowText(GetDlgItem(dialog, kCountEditId));
  if (!ParseIntegerLiteral(text, value)) return;
  if (value < 1) value = 1;
  if (value > kCountMaximum) value = kCountMaximum;
  state.count = static_cast<int>(value);
}

UINT_PTR CALLBACK HookProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // For an explorer-style hook, WM_INITDIALOG's lParam is the OPENFILENAMEW. Its lCustData is
  // stored in the user data because later messages do not carry it.
  if (message == WM_INITDIALOG) {
    const auto* options = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* state = reinterpret_cast<DialogState*>(options->lCustData);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    AddCountField(dialog, *state);
    return 0;
  }
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  // Read back whenever the dialog closes, by OK or by cancel.
  if (message == WM_DESTROY && state) ReadCount(dialog, *state);
  // Returning 0 leaves each message to the dialog's default handling.
  return 0;
}

}  // namespace

std::optional<OpenScriptChoice> ShowOpenScriptDialog(HWND owner, Language language) {
  DialogState state{language};
  ChildTemplate childTemplate;
  std::array<wchar_t, MAX_PATH * 4> file{};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  // With OFN_ENABLETEMPLATEHANDLE, hInstance points at the template in memory, so childTemplate
  // must live until the dialog returns.
  dialog.hInstance = childTemplate.Handle();
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_READONLY | OFN_NOVALIDATE | OFN_ENABLESIZING | OFN_ENABLEHOOK |
                 OFN_ENABLETEMPLATEHANDLE;
  dialog.lpfnHook = HookProcedure;
  dialog.lCustData = reinterpret_cast<LPARAM>(&state);
  // Looked up at run time; if it is not found, the result is the same as a cancel.
  const platform::win32::UniqueModule dialogs = platform::win32::LoadSystemLibrary(L"comdlg32.dll");
  auto* const open = platform::win32::SystemFunction<decltype(GetOpenFileNameW)>(dialogs, "GetOpenFileNameW");
  if (!open || !open(&dialog)) return std::nullopt;
  return OpenScriptChoice{U16(file.data()), state.count};
}

}  // namespace kobu::gui
