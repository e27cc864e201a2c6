#pragma once
// One reading of an application over AT-SPI: the calls that a walk over its objects makes, each
// a blocking D-Bus call on the host's main thread. A read that fails (the object went away, the
// call timed out) counts as "absent". A call that waited out (nearly) the whole timeout means
// that the application has stopped answering: every later call of the same reading then gives
// up at once, so that a hung application costs the host one timeout, not one for every object
// the walk meant to visit.
//
// Every read asks the application afresh: libatspi answers from its cache only once caching is
// switched on (a cache mask set, or its own event loop run), and nothing here does either. Nor
// may it: the library's signal handlers run inside libdbus's dispatch on the host's main loop,
// and they look at the states of every object they know. States not marked cached (a cache mask
// without states, or a cleared cache) send them to ask the application with a blocking call from
// inside that dispatch; on an application's own connection (GTK's) that call waits for the
// dispatch its own thread holds, and the host freezes for good.
#include <atspi/atspi.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/common/glib/gobject_ref.h"

namespace tidewell::common {

using Object = glib::Ref<AtspiAccessible>;

// How long one call waits for an application's answer.
inline constexpr std::chrono::milliseconds callTimeout{800};

// Connects to the accessibility bus once, with the call timeout above.
void initialise();

class Reading {
public:
    int childCount(AtspiAccessible* object);
    Object child(AtspiAccessible* object, int index);
    AtspiRole role(AtspiAccessible* object);
    std::optional<std::string> name(AtspiAccessible* object);
    // None when the states cannot be read.
    std::optional<bool> hasState(AtspiAccessible* object, AtspiStateType state);
    // The key bindings of the object's actions, in order.
    std::vector<std::string> keyBindings(AtspiAccessible* object);
    bool setText(AtspiAccessible* object, const std::string& utf8);

    // True once a call of this reading found the application not answering.
    bool stalled() const { return stalled_; }

    // `call(GError**)`, or `fallback` when it fails or the reading has stalled.
    template <typename T, typename Call>
    T read(Call call, T fallback);

private:
    bool stalled_ = false;
};

template <typename T, typename Call>
T Reading::read(Call call, T fallback) {
    if (stalled_) return fallback;
    const auto start = std::chrono::steady_clock::now();
    GError* error = nullptr;
    T value = call(&error);
    // Not every timeout comes back as an error (a call on an application's own connection
    // returns empty-handed), so the time it took is what tells.
    if (std::chrono::steady_clock::now() - start >= callTimeout * 9 / 10) stalled_ = true;
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

}  // namespace tidewell::common
