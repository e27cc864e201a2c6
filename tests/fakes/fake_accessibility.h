#pragma once
// Menus, a focused window and a focused element as the test describes them; records moves and
// texts set.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/accessibility.h"

namespace tidewell::testing {

struct FakeWindowState {
    std::optional<Point> position;
    bool refusesMove = false;
    std::vector<Point> moves;
};

struct FakeElementState {
    bool password = true;
    std::optional<bool> focused = true;
    bool editable = true;
    bool refusesText = false;
    std::vector<std::string> texts;
};

class FakeAccessibility : public Accessibility {
public:
    std::optional<std::vector<MenuInfo>> menuBar;
    // Absent (nullptr) means "no focused window / element".
    std::shared_ptr<FakeWindowState> window;
    std::shared_ptr<FakeElementState> element;
    std::vector<RunningApp> askedFor;

    std::optional<std::vector<MenuInfo>> menus(const RunningApp& app) override {
        askedFor.push_back(app);
        return menuBar;
    }
    std::unique_ptr<AccessibleWindow> focusedWindow(const RunningApp& app) override {
        askedFor.push_back(app);
        if (!window) return nullptr;
        return std::make_unique<Window>(window);
    }
    std::unique_ptr<AccessibleElement> focusedElement(const RunningApp& app) override {
        askedFor.push_back(app);
        if (!element) return nullptr;
        return std::make_unique<Element>(element);
    }

private:
    class Window : public AccessibleWindow {
    public:
        explicit Window(std::shared_ptr<FakeWindowState> state) : state_(std::move(state)) {}
        std::optional<Point> position() override { return state_->position; }
        bool moveTo(Point topLeft) override {
            if (state_->refusesMove) return false;
            state_->moves.push_back(topLeft);
            state_->position = topLeft;
            return true;
        }

    private:
        std::shared_ptr<FakeWindowState> state_;
    };

    class Element : public AccessibleElement {
    public:
        explicit Element(std::shared_ptr<FakeElementState> state) : state_(std::move(state)) {}
        bool isPasswordField() override { return state_->password; }
        std::optional<bool> focused() override { return state_->focused; }
        bool editable() override { return state_->editable; }
        bool setText(const std::string& utf8) override {
            if (state_->refusesText) return false;
            state_->texts.push_back(utf8);
            return true;
        }

    private:
        std::shared_ptr<FakeElementState> state_;
    };
};

class FakeAccessibilityPermission : public AccessibilityPermission {
public:
    bool granted = true;
    bool trusted() override { return granted; }
};

}  // namespace tidewell::testing
