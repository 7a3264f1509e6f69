// The script dialogs of the Win32 build: real windows, created on the main
// thread for one showing; the balloons live until hidden by their end.

#include <array>
#include <memory>

#include "forms/win32/balloon_window.h"
#include "forms/win32/dialogs_win32.h"

namespace kobu {

namespace {

constexpr int kBalloonOwners = 17;  // the main script and 16 thread slots

class Win32Dialogs final : public DialogUi {
 public:
  std::int32_t ShowMessageBox(const MessageBoxRequest& request, ModalWait& wait) override {
    return forms::ShowMessageBoxWindow(request, wait);
  }
  std::optional<std::u16string> ShowInput(const InputRequest& request, ModalWait& wait) override {
    return forms::ShowInputBoxWindow(request, wait);
  }
  SelectAnswer ShowSelect(const SelectRequest& request, ModalWait& wait) override {
    return forms::ShowSelectBoxWindow(request, wait, selectOpen_);
  }
  // A balloon window is created only for non-empty text, so an empty request with no balloon does
  // nothing. An existing balloon is shown even with empty text.
  void ShowBalloon(int owner, const BalloonRequest& request) override {
    auto& balloon = balloons_[Index(owner)];
    if (!balloon) {
      if (request.text.empty()) return;
      balloon = std::make_unique<forms::BalloonWindow>(selectOpen_);
    }
    balloon->Show(request);
  }
  // Destroys the owner's balloon, after which BalloonWindow answers 0 for that owner.
  void CloseBalloon(int owner) override { balloons_[Index(owner)].reset(); }
  std::uintptr_t BalloonWindow(int owner) const override {
    const auto& balloon = balloons_[Index(owner)];
    return balloon ? reinterpret_cast<std::uintptr_t>(balloon->Handle()) : 0;
  }
  int ShowPopupMenu(const PopupRequest& request, ModalWait& wait) override {
    return forms::ShowPopupMenuAt(request, wait);
  }

 private:
  // Owner -1 maps to slot 0 and owners 0 to 15 map to slots 1 to 16. The modulo makes owner 16
  // share slot 0.
  static std::size_t Index(int owner) { return static_cast<std::size_t>(owner + 1) % kBalloonOwners; }

  // Every balloon holds a reference to this flag. Because it is declared before balloons_, it is
  // destroyed after them.
  bool selectOpen_ = false;
  std::array<std::unique_ptr<forms::BalloonWindow>, kBalloonOwners> balloons_;
};

}  // namespace

std::unique_ptr<DialogUi> CreateSystemDialogs(platform::Host&) { return std::make_unique<Win32Dialogs>(); }

}  // namespace kobu
