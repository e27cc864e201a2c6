/*
 * Supplies fixed values, each built by a function, next to the exact JSON text that the encoder
 * must give for it. A function and its text have to change together, since tests compare them byte
 * for byte. The texts list their keys in alphabetical order, nested objects included, whatever the
 * order of assignment.
 */
#pragma once
// Fixed records shared by the protocol tests, so the JSON texts in the tables can be exact.
#include "core/protocol/records.h"

namespace tidewell::testing::samples {

inline Uuid id42() {
    return *Uuid::parse("00000000-0000-0000-0000-00000000002A");
}
// Upper case matters: this is how the encoder writes a UUID, although the decoder takes lower case
// too.
inline constexpr const char* id42Text = "00000000-0000-0000-0000-00000000002A";

inline Endpoint endpoint() {
    Endpoint e;
    e.id = id42();
    e.name = "Ada’s Mac";
    e.host = "mac.local";
    e.port = 50123;
    // The 32 equal bytes make 44 characters of Base64. The pin's FF bytes turn into a run of "/",
    // which shows that the encoder writes slashes unescaped.
    e.key = Bytes(32, 0x01);
    e.pin = Bytes(32, 0xFF);
    e.vpn = "";
    e.useVPN = false;
    return e;
}
inline constexpr const char* endpointJson =
    R"({"host":"mac.local","id":"00000000-0000-0000-0000-00000000002A",)"
    R"("key":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=","name":"Ada’s Mac",)"
    R"("pin":"//////////////////////////////////////////8=","port":50123,"useVPN":false,"vpn":""})";

inline Snapshot snapshot() {
    Snapshot s;
    s.screens = {Screen{69733382, "Built-in Display", 1512, 982}};
    s.selected = 69733382;
    s.input = true;
    s.app = "Finder";
    s.battery = 87;
    s.mic = false;
    s.files = true;
    s.clipboard = false;
    s.audio = true;
    s.capture = true;
    s.intercom = TalkChannel{id42(), TalkDirection::toMac};
    return s;
}
inline constexpr const char* snapshotJson =
    R"({"app":"Finder","audio":true,"battery":87,"capture":true,"clipboard":false,"files":true,)"
    R"("input":true,"intercom":{"direction":"toMac","id":"00000000-0000-0000-0000-00000000002A"},)"
    R"("mic":false,"screens":[{"height":982,"id":69733382,"name":"Built-in Display","width":1512}],)"
    R"("selected":69733382})";

}  // namespace tidewell::testing::samples
