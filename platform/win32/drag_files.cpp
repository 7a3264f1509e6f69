// DROPFILE's drag: the files become a real shell data object (the one the
// shell's own windows would drag) and an OLE drag starts at the drop point.
// The drop source drops as soon as the left button is seen up, which it
// already is, so the drop happens at once where the cursor stands.

#include "platform/win32/drag_files.h"

#include <ole2.h>
#include <shlobj.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_failure.h"

namespace kobu::platform::win32 {

namespace {

// An item id list that the shell allocated for us.
struct ItemIdFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using UniqueItemId = std::unique_ptr<ITEMIDLIST, ItemIdFree>;

// OLE for the calling thread for the time of one drag (DoDragDrop needs it,
// not only COM).
class OleScope {
 public:
  OleScope() : result_(OleInitialize(nullptr)) {}
  ~OleScope() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  OleScope(const OleScope&) = delete;
  OleScope& operator=(const OleScope&) = delete;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// Lives on the stack for one DoDragDrop call: reference counting is not needed.
class DropAtOnce final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
      *object = static_cast<IDropSource*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
    if (escapePressed || (keyState & MK_RBUTTON) != 0) return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) != 0) return S_OK;
    return DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

Status DragFiles(std::u16string_view folder, const std::vector<std::u16string>& names, ScreenPosition dropPoint) {
  OleScope ole;
  if (FAILED(ole.result())) return KOBU_HRESULT_FAILURE("OleInitialize", ole.result());
  ComPtr<IShellFolder> desktop;
  if (const HRESULT hr = SHGetDesktopFolder(desktop.put()); FAILED(hr)) {
    return KOBU_HRESULT_FAILURE("SHGetDesktopFolder", hr);
  }
  std::wstring folderName = Wide(folder);
  ITEMIDLIST* folderList = nullptr;
  if (const HRESULT hr = desktop->ParseDisplayName(nullptr, nullptr, folderName.data(), nullptr, &folderList, nullptr);
      FAILED(hr)) {
    return KOBU_HRESULT_FAILURE("IShellFolder::ParseDisplayName", hr);
  }
  const UniqueItemId folderId(folderList);
  ComPtr<IShellFolder> shellFolder;
  if (const HRESULT hr = desktop->BindToObject(folderId.get(), nullptr, IID_IShellFolder, shellFolder.put_void());
      FAILED(hr)) {
    return KOBU_HRESULT_FAILURE("IShellFolder::BindToObject", hr);
  }
  std::vector<UniqueItemId> itemIds;
  std::vector<LPCITEMIDLIST> items;
  for (const std::u16string& name : names) {
    std::wstring itemName = Wide(name);
    ITEMIDLIST* itemList = nullptr;
    if (const HRESULT hr =
            shellFolder->ParseDisplayName(nullptr, nullptr, itemName.data(), nullptr, &itemList, nullptr);
        FAILED(hr)) {
      return KOBU_HRESULT_FAILURE("IShellFolder::ParseDisplayName", hr);
    }
    itemIds.emplace_back(itemList);
    items.push_back(itemList);
  }
  ComPtr<IDataObject> data;
  if (const HRESULT hr = shellFolder->GetUIObjectOf(nullptr, static_cast<UINT>(items.size()), items.data(),
                                                    IID_IDataObject, nullptr, data.put_void());
      FAILED(hr)) {
    return KOBU_HRESULT_FAILURE("IShellFolder::GetUIObjectOf", hr);
  }
  if (!SetCursorPos(dropPoint.x, dropPoint.y)) return KOBU_WIN32_FAILURE("SetCursorPos");
  DropAtOnce source;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr = DoDragDrop(data.get(), &source, DROPEFFECT_COPY, &effect);
  if (FAILED(hr)) return KOBU_HRESULT_FAILURE("DoDragDrop", hr);
  return {};
}

}  // namespace kobu::platform::win32
