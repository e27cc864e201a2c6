/*
 * Opens XCB connections and reads atoms and window properties over them with blocking round trips.
 * Both property readers go through atom(), whose cache atoms_ spares the lookup for names already
 * resolved. A failed request comes back as null, empty or none.
 */
#include "linux/x11/connection.h"

#include <utility>

namespace tidewell::x11 {

std::shared_ptr<XConnection> XConnection::open(const char* display) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    // xcb_connect hands back a connection object even when it fails, so the error flag decides,
    // and the failed object must still be disconnected to free it.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The number comes from the display name: ":0.1" gives 1, so one step reaches the second
    // screen. A number past the last screen leaves rem at 0 and the open fails.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<XConnection>(new XConnection(connection, screens.data, display ? display : ""));
}

XConnection::XConnection(xcb_connection_t* connection, xcb_screen_t* screen, std::string displayName)
    : connection_(connection), screen_(screen), displayName_(std::move(displayName)) {}

XConnection::~XConnection() { xcb_disconnect(connection_); }
xcb_atom_t XConnection::atom(const std::string& name) {
    if (auto found = atoms_.find(name); found != atoms_.end()) return found->second;
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // A failed lookup is not cached, so the next call asks the server again.
    if (atom != XCB_ATOM_NONE) atoms_[name] = atom;
    return atom;
}

std::vector<std::uint32_t> XConnection::cardinals(xcb_window_t window, const std::string& property) {
    const xcb_atom_t name = atom(property);
    if (name == XCB_ATOM_NONE || window == XCB_WINDOW_NONE) return {};
    auto cookie = xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    // An absent property is answered with format 0, so this test covers it too.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::optional<std::string> XConnection::text(xcb_window_t window, const std::string& property) {
    const xcb_atom_t name = atom(property);
    if (name == XCB_ATOM_NONE || window == XCB_WINDOW_NONE) return std::nullopt;
    // The limit counts 4-byte units, so at most 4096 bytes are read.
    auto cookie = xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    // Built with an explicit length, so embedded NULs survive; windowClass splits WM_CLASS at one.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace tidewell::x11
