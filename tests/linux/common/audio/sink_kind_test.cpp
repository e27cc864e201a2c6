/*
 * Checks how describeSink classifies a sink, without a server: each table row is turned into a
 * pa_sink_info, and the resulting kind, null-sink mark and identifier are compared with the row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/common/audio/pulse_devices.h"

namespace tidewell::testing {
namespace {

// What the server would say of a sink: its driver, flags and properties.
struct Described {
    // Appears only in the failure trace; describeSink does not see it.
    const char* what;
    const char* name;
    const char* driver;
    pa_sink_flags_t flags;
    std::vector<std::pair<const char*, const char*>> properties;
    SinkKind kind;
    // Separate from kind: the remap and combined sinks are virtual but not null sinks.
    bool nullSink;
};

// Some rows differ in a single clue. The last has the driver, flags and class of the ALSA card, so
// its name must decide. The two PipeWire rows share driver and flags, so their properties (or
// names) must tell them apart, and the speakers count as physical without the hardware flag.
TEST(SinkKind, OnlyDevicesSomeoneCanHearArePhysical) {
    const auto hardware = static_cast<pa_sink_flags_t>(PA_SINK_HARDWARE | PA_SINK_LATENCY);
    const auto plain = static_cast<pa_sink_flags_t>(PA_SINK_LATENCY);
    for (const Described& c : std::vector<Described>{
             {"ALSA card", "alsa_output.pci.analog-stereo", "module-alsa-card.c", hardware,
              {{"device.class", "sound"}}, SinkKind::physical, false},
             {"PipeWire speakers", "alsa_output.usb", "PipeWire", plain,
              {{"device.api", "alsa"}}, SinkKind::physical, false},
             {"Bluetooth headset", "bluez_output.00_11", "module-bluez5-device.c", hardware,
              {{"device.api", "bluez5"}}, SinkKind::physical, false},
             {"null sink", "A", "module-null-sink.c", plain, {{"device.class", "abstract"}},
              SinkKind::virtualDevice, true},
             {"PipeWire null sink", "tidewell", "PipeWire", plain,
              {{"factory.name", "support.null-audio-sink"}}, SinkKind::virtualDevice, true},
             {"remap sink", "remapped", "module-remap-sink.c", plain, {{"device.class", "filter"}},
              SinkKind::virtualDevice, false},
             {"combined sink", "combined", "module-combine-sink.c", plain, {},
              SinkKind::virtualDevice, false},
             {"BlackHole by name", "BlackHole 2ch", "module-alsa-card.c", hardware,
              {{"device.class", "sound"}}, SinkKind::virtualDevice, false},
         }) {
        SCOPED_TRACE(c.what);
        pa_proplist* properties = pa_proplist_new();
        for (auto& [key, value] : c.properties) pa_proplist_sets(properties, key, value);
        // Value-initialised, so fields the table does not set are zero or null.
        pa_sink_info info{};
        info.name = c.name;
        info.description = c.name;
        info.index = 4;
        info.driver = c.driver;
        info.flags = c.flags;
        info.proplist = properties;
        // info merely points to the property list, so the list is freed after this call.
        const AudioSink sink = common::describeSink(info);
        pa_proplist_free(properties);
        EXPECT_EQ(sink.kind, c.kind);
        EXPECT_EQ(sink.nullSink, c.nullSink);
        EXPECT_EQ(sink.id, 5u);  // index 4 plus one: 0 stays "none"
    }
}

}  // namespace
}  // namespace tidewell::testing
