#include "linux/x11/input/test_support.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tidewell::testing {

std::string ideographs(char32_t count) {
    std::string out;
    for (char32_t c = 0x4E00; c < 0x4E00 + count; ++c) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::u32string ideographScalars(char32_t count) {
    std::u32string out;
    for (char32_t c = 0x4E00; c < 0x4E00 + count; ++c) out.push_back(c);
    return out;
}

void showAndFocus(xcb_connection_t* c, xcb_window_t window) {
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool exposed = (event->response_type & 0x7F) == XCB_EXPOSE;
        std::free(event);
        if (exposed) break;
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

ChildEnvironment::ChildEnvironment(const std::vector<std::string>& overrides) {
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& o : overrides) replaced = replaced || nameOf(o) == nameOf(*e);
        if (!replaced) entries_.emplace_back(*e);
    }
    entries_.insert(entries_.end(), overrides.begin(), overrides.end());
    for (auto& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

namespace {

std::vector<xcb_atom_t> propertiesOfRoot(xcb_connection_t* c, xcb_window_t root) {
    xcb_list_properties_reply_t* reply = xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr);
    if (!reply) return {};
    const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
    std::vector<xcb_atom_t> list(atoms, atoms + xcb_list_properties_atoms_length(reply));
    std::free(reply);
    return list;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

}  // namespace

WindowManager::WindowManager(const std::string& display) : display_(display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!xcb_connection_has_error(c)) rootProperties_ = propertiesOfRoot(c, rootOf(c));
    xcb_disconnect(c);
    char pattern[] = "/tmp/tidewell-openbox.XXXXXX";
    if (!mkdtemp(pattern)) return;
    ready_ = std::filesystem::path(pattern) / "ready";
    ChildEnvironment env({"DISPLAY=" + display});
    std::string startup = "touch " + ready_.string();
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), const_cast<char*>("--startup"),
                    startup.data(), nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, env.get()) != 0) pid_ = 0;
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = rootOf(c);
            for (const xcb_atom_t property : propertiesOfRoot(c, root))
                if (std::find(rootProperties_.begin(), rootProperties_.end(), property) == rootProperties_.end())
                    xcb_delete_property(c, root, property);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
        xcb_disconnect(c);
    }
    if (!ready_.empty()) std::filesystem::remove_all(ready_.parent_path());
}

}  // namespace tidewell::testing
