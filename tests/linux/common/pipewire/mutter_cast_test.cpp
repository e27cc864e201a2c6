// The PipeWire screen stream on a real screen cast: mutter's, of the GNOME test desktop's first
// virtual monitor, asked for over its own D-Bus API.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/capture/worker_queue.h"
#include "linux/common/pipewire/pipewire_stream.h"

namespace tidewell::common {
namespace {

constexpr const char* castName = "org.gnome.Mutter.ScreenCast";

// Lets `Variant` own one reference to a reply, so that the early returns in castMonitor() leak
// nothing.
struct Unref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

class MutterCast : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bus = std::getenv("TIDEWELL_TEST_GNOME_BUS");
        const char* runtime = std::getenv("TIDEWELL_TEST_GNOME_RUNTIME");
        // A skip comes before anything is made, and TearDown() runs even then, which is why it
        // checks both pointers.
        if (!std::getenv("TIDEWELL_TEST_GNOME") || !bus || !runtime)
            GTEST_SKIP() << "no GNOME test desktop (TIDEWELL_TEST_GNOME unset)";
        setenv("PIPEWIRE_RUNTIME_DIR", runtime, 1);
        context_ = g_main_context_new();
        // GDBus delivers signals to the context that is the thread's default when the subscription
        // is made. With one of its own, castMonitor() can turn it without running anyone else's
        // sources.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        // Both flags are needed for a bus given by address: one to authenticate as the client, the
        // other to have the connection register with the bus before it makes calls.
        bus_ = g_dbus_connection_new_for_address_sync(
            bus, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(bus_) << (error ? error->message : "");
    }
    void TearDown() override {
        // The connection goes first, while the context it was made under is still in place.
        // Popping has to happen on the thread that pushed, which is the test's.
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);  // mutter ends our sessions with it
            g_object_unref(bus_);
        }
        if (context_) {
            g_main_context_pop_thread_default(context_);
            g_main_context_unref(context_);
        }
    }

    Variant call(const std::string& path, const char* interface, const char* method, GVariant* args, const char* reply) {
        GError* error = nullptr;
        // The call takes over a floating `args`, so callers don't free what they pass in. A reply
        // of another type than `reply` counts as an error too. Any failure is recorded here, and
        // the caller gets an empty Variant.
        GVariant* result = g_dbus_connection_call_sync(bus_, castName, path.c_str(), interface, method, args,
                                                       G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        EXPECT_TRUE(result) << method << ": " << (error ? error->message : "");
        if (error) g_error_free(error);
        return Variant(result);
    }

    // A cast of the monitor; its node once mutter says, 0 when it never does.
    std::uint32_t castMonitor(const char* connector, std::uint32_t cursorMode) {
        // The steps depend on each other: the session gives the path for recording the monitor,
        // that gives the stream's path to listen on, and only then is the session started.
        Variant session = call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", "CreateSession",
                               g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)), "(o)");
        if (!session) return 0;
        const char* sessionPath = nullptr;
        // With `&o` the path is borrowed from the reply, not copied. `session` has to live as long
        // as `sessionPath` is used, down to the Start call; the same goes for `stream` and its
        // path.
        g_variant_get(session.get(), "(&o)", &sessionPath);
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&properties, "{sv}", "cursor-mode", g_variant_new_uint32(cursorMode));
        // Building the arguments uses up `properties`, so the builder needs no clearing
        // afterwards.
        Variant stream = call(sessionPath, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                              g_variant_new("(sa{sv})", connector, &properties), "(o)");
        if (!stream) return 0;
        const char* streamPath = nullptr;
        g_variant_get(stream.get(), "(&o)", &streamPath);
        std::uint32_t node = 0;
        // Subscribed before Start, since the stream may be announced as soon as the session runs
        // and a signal without a subscriber is lost. The handler writes to the local `node`
        // through its pointer.
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus_, nullptr, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", streamPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
                g_variant_get(parameters, "(u)", static_cast<std::uint32_t*>(data));
            },
            &node, nullptr);
        call(sessionPath, "org.gnome.Mutter.ScreenCast.Session", "Start", nullptr, "()");
        // The handler runs only inside these iterations, on this thread, so `node` needs no lock.
        // The iterations don't block, so the deadline is looked at even when no signal comes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (node == 0 && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(context_, FALSE);
        // Must come before the return: a later signal would write to a `node` that no longer
        // exists.
        g_dbus_connection_signal_unsubscribe(bus_, subscription);
        return node;
    }

    GMainContext* context_ = nullptr;
    GDBusConnection* bus_ = nullptr;
};

TEST_F(MutterCast, FramesOfTheMonitorArrive) {
    const std::uint32_t node = castMonitor("Meta-0", 1);
    ASSERT_NE(node, 0u) << "no PipeWire stream from mutter";
    // The queue and everything the handlers capture by reference are declared before the stream,
    // so they are destroyed after it, also when an assertion leaves the test early.
    WorkerQueue queue("test.capture");
    std::mutex mutex;
    std::condition_variable changed;
    int pictures = 0, width = 0, height = 0;
    std::vector<std::string> stops;
    StreamHandlers handlers;
    handlers.screen = [&](const ScreenSample& sample) {
        // Samples of any other status are passed over before `picture` is touched.
        if (sample.status != SampleStatus::complete) return;
        std::lock_guard lock(mutex);
        ++pictures;
        width = sample.picture->width();
        height = sample.picture->height();
        changed.notify_all();
    };
    handlers.stopped = [&](const std::string& text) {
        std::lock_guard lock(mutex);
        stops.push_back(text);
    };
    StreamSettings settings;
    settings.width = 640;
    settings.height = 480;
    settings.layout = PixelLayout::i420;
    PipeWireStream stream(PipeWireTarget{node, -1}, settings, queue, handlers);
    {
        // The lock is held in a block of its own so that it is free again before stop(). A handler
        // waiting for it could otherwise keep stop() from finishing.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return pictures > 0; }));
        // The size asked for in the settings, whatever the size of the monitor.
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_TRUE(stops.empty());
    }
    stream.stop();
}

}  // namespace
}  // namespace tidewell::common
