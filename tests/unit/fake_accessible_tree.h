#pragma once
// A scripted accessibility tree for the tests of the item searches: nodes
// with a role, states, texts and a place, shared between the test (which
// changes them or makes them vanish) and the elements the searches hold, and
// a service that hands out the tree of each window and logs what is done.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/accessible_element.h"

namespace kobu::testing {

struct FakeNode {
  std::u16string name = {};
  std::int32_t role = 0;
  std::uint32_t states = 0;
  std::u16string value = {};
  std::u16string description = {};
  AccessibleRect location{0, 0, 20, 20};
  bool simple = false;
  bool roleIsText = false;  // the element gives its role as a text
  bool gone = false;        // its program let go of it: every read fails
  bool actionFails = false;
  bool valueFails = false;
  platform::WindowHandle window = 1;
  std::vector<std::shared_ptr<FakeNode>> children = {};
  std::vector<std::u16string>* actions = nullptr;  // "default NAME", "select NAME", "value NAME TEXT"

  std::shared_ptr<FakeNode> Add(FakeNode child) {
    child.actions = actions;
    children.push_back(std::make_shared<FakeNode>(std::move(child)));
    return children.back();
  }
};

class FakeElement final : public AccessibleElement {
 public:
  explicit FakeElement(std::shared_ptr<FakeNode> node) : node_(std::move(node)) {}
  bool IsSimple() override { return node_->simple; }
  std::optional<std::int32_t> Role() override {
    if (node_->gone || node_->roleIsText) return std::nullopt;
    return node_->role;
  }
  std::uint32_t State() override { return node_->gone ? 0 : node_->states; }
  std::u16string Name() override { return node_->gone ? u"" : node_->name; }
  std::u16string Value() override { return node_->gone ? u"" : node_->value; }
  std::u16string Description() override { return node_->gone ? u"" : node_->description; }
  std::optional<AccessibleRect> Location() override {
    if (node_->gone) return std::nullopt;
    return node_->location;
  }
  std::vector<std::unique_ptr<AccessibleElement>> Children() override {
    std::vector<std::unique_ptr<AccessibleElement>> children;
    if (node_->gone) return children;
    for (const auto& child : node_->children) children.push_back(std::make_unique<FakeElement>(child));
    return children;
  }
  std::unique_ptr<AccessibleElement> ChildAt(platform::ScreenPosition point) override {
    if (node_->gone || !Inside(point)) return nullptr;
    for (const auto& child : node_->children) {
      if (auto inner = FakeElement(child).ChildAt(point)) return inner;
    }
    return std::make_unique<FakeElement>(node_);
  }
  platform::WindowHandle Window() override { return node_->window; }
  bool DoDefaultAction() override { return Act(u"default", node_->actionFails); }
  bool Select() override { return Act(u"select", false); }
  bool SetValue(std::u16string_view value) override {
    if (node_->gone || node_->valueFails) return false;
    node_->value = value;
    Log(u"value " + node_->name + u" " + node_->value);
    return true;
  }

 private:
  bool Inside(platform::ScreenPosition p) const {
    const AccessibleRect& r = node_->location;
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
  }
  bool Act(std::u16string_view what, bool fails) {
    if (node_->gone || fails) return false;
    Log(std::u16string(what) + u" " + node_->name);
    return true;
  }
  void Log(std::u16string line) {
    if (node_->actions) node_->actions->push_back(std::move(line));
  }
  std::shared_ptr<FakeNode> node_;
};

// Hands out the tree of each window; the element at a point is looked up in
// every tree.
class FakeAccessibilityService final : public AccessibilityService {
 public:
  std::map<platform::WindowHandle, std::shared_ptr<FakeNode>> trees;
  int clientObjectsAsked = 0;

  std::unique_ptr<AccessibleElement> ClientObject(platform::WindowHandle window) override {
    ++clientObjectsAsked;
    const auto found = trees.find(window);
    if (found == trees.end()) return nullptr;
    return std::make_unique<FakeElement>(found->second);
  }
  std::unique_ptr<AccessibleElement> ElementAt(platform::ScreenPosition point) override {
    for (auto& [window, root] : trees) {
      if (auto element = FakeElement(root).ChildAt(point)) return element;
    }
    return nullptr;
  }
  std::u16string RoleText(std::int32_t role) override { return u"role " + Number(role); }
  std::u16string StateText(std::uint32_t states) override { return u"state " + Number(states); }
  bool IsJavaWindow(platform::WindowHandle) override { return false; }

 private:
  static std::u16string Number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }
};

}  // namespace kobu::testing
