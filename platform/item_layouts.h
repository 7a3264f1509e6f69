#pragma once
// The item structures of the common controls as a process of either bitness
// lays them out. A 32-bit program that reads a 64-bit program's tree, list
// view, tab or toolbar must write and read these in the target's layout:
// pointer-sized fields are 8 bytes there and aligned to 8. The layouts are
// plain data with fixed-width fields, so their packing is checked on every
// build against the documented sizes.

#include <cstdint>

namespace kobu::platform::layout {

// Pointer-sized fields of a process: 4 or 8 bytes, aligned to their size.
template <typename Word>
struct alignas(sizeof(Word)) Pointer {
  Word value = 0;
};

template <typename Word>
struct TabItem {  // TCITEMW
  std::uint32_t mask = 0;
  std::uint32_t state = 0;
  std::uint32_t stateMask = 0;
  Pointer<Word> text;
  std::int32_t textMax = 0;
  std::int32_t image = 0;
  Pointer<Word> param;
};

template <typename Word>
struct TreeItem {  // TVITEMW
  std::uint32_t mask = 0;
  Pointer<Word> item;
  std::uint32_t state = 0;
  std::uint32_t stateMask = 0;
  Pointer<Word> text;
  std::int32_t textMax = 0;
  std::int32_t image = 0;
  std::int32_t selectedImage = 0;
  std::int32_t children = 0;
  Pointer<Word> param;
};

template <typename Word>
struct ListViewItem {  // LVITEMW, the first version (up to iIndent)
  std::uint32_t mask = 0;
  std::int32_t item = 0;
  std::int32_t subItem = 0;
  std::uint32_t state = 0;
  std::uint32_t stateMask = 0;
  Pointer<Word> text;
  std::int32_t textMax = 0;
  std::int32_t image = 0;
  Pointer<Word> param;
  std::int32_t indent = 0;
};

template <typename Word>
struct ToolbarButtonItem {  // TBBUTTON
  std::int32_t bitmap = 0;
  std::int32_t command = 0;
  std::uint8_t state = 0;
  std::uint8_t style = 0;
  Pointer<Word> data;  // after 2 (32-bit) or 6 (64-bit) reserved bytes
  Pointer<Word> string;
};

template <typename Word>
struct ToolInfo {  // TTTOOLINFOW up to lpReserved
  std::uint32_t size = sizeof(ToolInfo);
  std::uint32_t flags = 0;
  Pointer<Word> window;
  Pointer<Word> id;
  std::int32_t rect[4] = {};
  Pointer<Word> instance;
  Pointer<Word> text;
  Pointer<Word> param;
  Pointer<Word> reserved;
};

template <typename Word>
struct NotifyHeader {  // NMHDR
  Pointer<Word> from;
  Pointer<Word> id;
  std::uint32_t code = 0;
};

struct Rect {  // RECT (also the input of TVM_GETITEMRECT: the item handle first)
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Mask and flag values the structures carry.
inline constexpr std::uint32_t kTabText = 0x0001;        // TCIF_TEXT
inline constexpr std::uint32_t kTreeText = 0x0001;       // TVIF_TEXT
inline constexpr std::uint32_t kTreeState = 0x0008;      // TVIF_STATE
inline constexpr std::uint32_t kTreeHandle = 0x0010;     // TVIF_HANDLE
inline constexpr std::uint32_t kListViewState = 0x0008;  // LVIF_STATE
inline constexpr std::uint32_t kListViewText = 0x0001;   // LVIF_TEXT

}  // namespace kobu::platform::layout
