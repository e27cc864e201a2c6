/*
 * Stands in for the accessibility seam with state the test owns: FakeAccessibility shares a
 * FakeWindowState and a FakeElementState, and a query for either wraps it in a fresh handle.
 * Handles hold that state by shared_ptr, so the test can change it, or read its records after a
 * handle is gone. A move either settles inside moveTo or waits in the state's queue until the test
 * answers it.
 */
#pragma once
// Menus, a focused window and a focused element as the test describes them; records moves and
// texts set.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/accessibility.h"

namespace tidewell::testing {

struct FakeWindowState {
    std::optional<Point> position;
    bool refusesMove = false;
    // The window manager answers only when the test calls answer(), not at once.
    bool answersLater = false;
    // Filled when the move is requested, so a move still waiting for its answer is already here;
    // one refused at that moment is not.
    std::vector<Point> moves;  // asked for, in order
    std::deque<std::function<void()>> unanswered;

    // Answers the oldest waiting move; false when none waits.
    bool answer() {
        if (unanswered.empty()) return false;
        auto next = std::move(unanswered.front());
        // Popped before it runs, so a callback that asks for another move or answers the next one
        // finds the queue consistent.
        unanswered.pop_front();
        next();
        return true;
    }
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
    // Gets an entry from menus, focusedWindow and focusedElement alike, even when the answer is
    // empty.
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
        ~Window() override { *alive_ = false; }
        std::optional<Point> position() override { return state_->position; }
        void moveTo(Point topLeft, Moved done) override {
            // Holds the state strongly but the alive flag weakly: a late answer still changes the
            // position, while done is skipped once the handle is destroyed. refusesMove is read
            // when this runs, so with answersLater a test can change the outcome between request
            // and answer.
            auto settle = [state = state_, alive = std::weak_ptr<bool>(alive_), topLeft, done = std::move(done)] {
                if (!state->refusesMove) state->position = topLeft;
                // A handle destroyed meanwhile never hears back, as the seam promises.
                if (auto living = alive.lock(); living && *living) done(!state->refusesMove);
            };
            if (!state_->refusesMove) state_->moves.push_back(topLeft);
            if (state_->answersLater) {
                state_->unanswered.push_back(std::move(settle));
            } else {
                settle();
            }
        }

    private:
        std::shared_ptr<FakeWindowState> state_;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
