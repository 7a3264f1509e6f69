// The dialogs where none can be shown (kobuc --no-dialogs, the native build):
// the text goes to the host's message output, the answer is the cancel.

#include "forms/dialog_ui.h"
#include "platform/host.h"

namespace kobu {

namespace {

constexpr std::int32_t kButtonCancel = 2;

class TextOnlyDialogs final : public DialogUi {
 public:
  explicit TextOnlyDialogs(platform::Host& host) : host_(host) {}

  std::int32_t ShowMessageBox(const MessageBoxRequest& request, ModalWait&) override {
    host_.ShowMessage(request.message.text, request.look.title);
    return kButtonCancel;
  }
  std::optional<std::u16string> ShowInput(const InputRequest& request, ModalWait&) override {
    host_.ShowMessage(request.message, request.look.title);
    return std::nullopt;
  }
  SelectAnswer ShowSelect(const SelectRequest& request, ModalWait&) override {
    host_.ShowMessage(request.message, request.look.title);
    return {};
  }
  // A balloon asks nothing of the user; without windows it is simply not there.
  void ShowBalloon(int, const BalloonRequest&) override {}
  void CloseBalloon(int) override {}
  std::uintptr_t BalloonWindow(int) const override { return 0; }
  int ShowPopupMenu(const PopupRequest& request, ModalWait&) override {
    std::u16string text;
    AppendTexts(request.items, text);
    host_.ShowMessage(text, u"");
    return -1;
  }

 private:
  static void AppendTexts(const std::vector<PopupItem>& items, std::u16string& text) {
    for (const PopupItem& item : items) {
      if (!text.empty()) text += u", ";
      text += item.text;
      AppendTexts(item.children, text);
    }
  }

  platform::Host& host_;
};

}  // namespace

std::unique_ptr<DialogUi> CreateTextOnlyDialogs(platform::Host& host) {
  return std::make_unique<TextOnlyDialogs>(host);
}

}  // namespace kobu
