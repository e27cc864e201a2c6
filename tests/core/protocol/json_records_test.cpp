/*
 * Holds the records to their JSON text in both directions: toJson must give an exact string, and
 * fromJson must give back an equal value or throw a CodingError. The shared samples pair a value
 * with its text, so writing and reading are checked against the same data. Refusals are mostly
 * made by changing one key of the endpoint sample, which leaves that change as the sole cause. The
 * tests share no state and can run in any order.
 */
#include "core/protocol/json_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "protocol_samples.h"

namespace tidewell {
namespace {

// Whole strings are compared, so the order of the keys, the lack of spaces and the capital letters
// in an id are all fixed here, not just the values.
TEST(RecordJson, EncodesEveryKeyExactly) {
    EXPECT_EQ(toJson(testing::samples::endpoint()), testing::samples::endpointJson);
    EXPECT_EQ(toJson(testing::samples::snapshot()), testing::samples::snapshotJson);
    // The modifiers are bits added together: command alone is written as 1 in the shortcut below,
    // and with shift it makes 3.
    EXPECT_EQ(toJson(KeyStroke{36, modifier::command | modifier::shift}),
              R"({"key":36,"modifiers":3})");
    EXPECT_EQ(toJson(DesktopApp{"org.gnome.Nautilus", "Files"}),
              R"({"id":"org.gnome.Nautilus","name":"Files"})");
    // An empty app is still written, as "", while the absent list of following strokes leaves no
    // key at all.
    Shortcut s{testing::samples::id42(), "Copy", 8, modifier::command, "", std::nullopt};
    EXPECT_EQ(
        toJson(s),
        R"({"app":"","id":"00000000-0000-0000-0000-00000000002A","key":8,"modifiers":1,"title":"Copy"})");
    // Once present, the key takes its alphabetical place between app and id instead of coming
    // last.
    s.following = std::vector<KeyStroke>{{9, 0}};
    EXPECT_EQ(
        toJson(s),
        R"({"app":"","following":[{"key":9,"modifiers":0}],)"
        R"("id":"00000000-0000-0000-0000-00000000002A","key":8,"modifiers":1,"title":"Copy"})");
}

// An absent value must not appear as null: the search for the bare name would find the key
// whatever its value.
TEST(RecordJson, LeavesAbsentOptionalsOut) {
    Snapshot s = testing::samples::snapshot();
    s.battery.reset();
    s.intercom.reset();
    const std::string text = toJson(s);
    EXPECT_EQ(text.find("battery"), std::string::npos) << text;
    EXPECT_EQ(text.find("intercom"), std::string::npos) << text;
    EXPECT_EQ(toJson(TalkChannel{std::nullopt, TalkDirection::waiting}),
              R"({"direction":"waiting"})");
}

TEST(RecordJson, ReadsBackWhatItWrites) {
    EXPECT_EQ(fromJson<Endpoint>(testing::samples::endpointJson), testing::samples::endpoint());
    EXPECT_EQ(fromJson<Snapshot>(testing::samples::snapshotJson), testing::samples::snapshot());
    Endpoint vpn = testing::samples::endpoint();
    vpn.vpn = "10.8.0.2";
    vpn.useVPN = true;
    const std::vector<Endpoint> list{testing::samples::endpoint(), vpn};
    EXPECT_EQ(fromJson<std::vector<Endpoint>>(toJson(list)), list);
    EXPECT_EQ(toJson(std::vector<Endpoint>{}), "[]");
    EXPECT_TRUE(fromJson<std::vector<Endpoint>>("[]").empty());
}

// Battery is null and intercom is missing, and both read as absent. The unknown key holds nested
// values, so skipping it means skipping a whole subtree.
TEST(RecordJson, NullAndMissingOptionalsAreAbsentAndUnknownKeysIgnored) {
    const auto s = fromJson<Snapshot>(
        R"({"app":"","audio":false,"battery":null,"capture":false,"clipboard":false,"files":false,)"
        R"("input":false,"mic":false,"screens":[],"selected":0,"future":{"x":[1,2]}})");
    EXPECT_FALSE(s.battery);
    EXPECT_FALSE(s.intercom);
    const auto channel = fromJson<TalkChannel>(R"({"direction":"fromMac","id":null})");
    EXPECT_EQ(channel, (TalkChannel{std::nullopt, TalkDirection::fromMac}));
    // Ids are written in capitals but read in either case, so 2a and 2A give the same id.
    const auto lower = fromJson<TalkChannel>(
        R"({"direction":"toMac","id":"00000000-0000-0000-0000-00000000002a"})");
    EXPECT_EQ(lower.id, testing::samples::id42());
}

TEST(RecordJson, DecodingFailures) {
    // Parses the good sample, changes it and writes it out again, so the result is still
    // well-formed JSON and fails for its content.
    const auto edited = [](const std::function<void(nlohmann::json&)>& change) {
        auto document = nlohmann::json::parse(testing::samples::endpointJson);
        change(document);
        return document.dump();
    };
    using K = CodingError::Kind;
    using J = nlohmann::json;
    // The kind tells what went wrong: a missing key, a null, a wrong type, or a right type with an
    // unusable value. Port 65536 is a number but one above what 16 bits hold, so it is corrupted
    // data, while "50123" is a mismatch. Likewise 0 is not taken for false.
    const struct {
        std::string what;
        std::string text;
        K kind;
    } cases[] = {
        {"missing vpn", edited([](J& j) { j.erase("vpn"); }), K::keyNotFound},
        {"missing useVPN", edited([](J& j) { j.erase("useVPN"); }), K::keyNotFound},
        {"missing pin", edited([](J& j) { j.erase("pin"); }), K::keyNotFound},
        {"null name", edited([](J& j) { j["name"] = nullptr; }), K::valueNotFound},
        {"port 65536", edited([](J& j) { j["port"] = 65536; }), K::dataCorrupted},
        {"port 1.5", edited([](J& j) { j["port"] = 1.5; }), K::dataCorrupted},
        {"port as text", edited([](J& j) { j["port"] = "50123"; }), K::typeMismatch},
        {"useVPN as number", edited([](J& j) { j["useVPN"] = 0; }), K::typeMismatch},
        {"key not Base64", edited([](J& j) { j["key"] = "AQE*"; }), K::dataCorrupted},
        {"id not a UUID", edited([](J& j) { j["id"] = "00000000-0000-0000-0000-00000000002X"; }),
         K::dataCorrupted},
        {"not an object", "[]", K::typeMismatch},
        {"not JSON", "{", K::dataCorrupted},
        {"empty", "", K::dataCorrupted},
    };
    for (const auto& c : cases) {
        // EXPECT_THROW would check only the type of the exception; catching it here lets the kind
        // be compared too. Reaching the line after the call means that the text was accepted.
        try {
            fromJson<Endpoint>(c.text);
            ADD_FAILURE() << c.what << " decoded: " << c.text;
        } catch (const CodingError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what() << "\n" << c.text;
        }
    }
    // Battery and intercom are missing too, but those are optional, so it is the missing mic that
    // has to be refused.
    const std::string snapshotWithoutMic =
        R"({"app":"","audio":false,"capture":false,"clipboard":false,"files":false,"input":false,"screens":[],"selected":0})";
    EXPECT_THROW(fromJson<Snapshot>(snapshotWithoutMic), CodingError);
    EXPECT_THROW(fromJson<TalkChannel>(R"({"direction":"sideways"})"), CodingError);
    // The first element is valid, so a single bad one must fail the whole list and not just be
    // left out.
    EXPECT_THROW(fromJson<std::vector<Endpoint>>("[" + std::string(testing::samples::endpointJson) + ",7]"),
                 CodingError);
}

}  // namespace
}  // namespace tidewell
