// The host's own screens speak of "this computer", never of a Mac, and of "Settings", never of
// "System Settings", in every state the rules can show. (Device-facing texts are tested with the
// controller: they keep their words, since the device shows them as they are.)
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "states.h"
#include "core/ui/audio_panel.h"
#include "core/ui/dashboard.h"
#include "core/ui/shell.h"
#include "core/ui/tour.h"

namespace tidewell {
namespace {

// Every text the rules produce for one state.
std::vector<std::string> shownTexts(const SharingState& state) {
    std::vector<std::string> texts{requestTitle(state), statusPanel(state).headline,
                                   std::string(statusPanel(state).detail), expiresText(state.seconds),
                                   std::string(copyLabel(false)), std::string(copyLabel(true)),
                                   std::string(primaryButton(state).label), trayStatus(state),
                                   std::string(startStopLabel(state)), std::string(intercomIdleCaption),
                                   intercomWaitingText(state), intercomLiveLabel(state).text,
                                   std::string(readiness(state).summary()),
                                   std::string(deskPadLabel(true)), std::string(deskPadLabel(false)),
                                   std::string(screenCaption(state)), std::string(ownWindowsNotice)};
    for (HostGrant grant : {HostGrant::screen, HostGrant::input}) {
        const PermissionRow row = permissionRow(grant, state);
        texts.insert(texts.end(), {std::string(row.label), std::string(row.buttonLabel), row.accessibleName,
                                   noSettingsProgram(grant)});
    }
    for (auto page : {HostTour::Page::welcome, HostTour::Page::permissions, HostTour::Page::pairing})
        for (std::optional<HostGrant> asked : {std::optional<HostGrant>(), std::optional(HostGrant::screen),
                                               std::optional(HostGrant::input)}) {
            HostTour tour(page, asked);
            texts.insert(texts.end(), {std::string(HostTour::title(page)), tour.stepLine(),
                                       std::string(tour.dismissLabel()), std::string(tour.hint(state).text),
                                       std::string(tour.primaryTitle(state)),
                                       tour.grant(HostGrant::screen, state).accessibleName,
                                       tour.grant(HostGrant::input, state).accessibleName});
            for (int line = 1; line <= 3; ++line) texts.emplace_back(HostTour::pairingLine(line, state));
            if (auto issue = HostTour::issueLine(state)) texts.push_back(*issue);
        }
    return texts;
}

// "Mac" or "macOS" as a word, or "System Settings". (Plain search: <regex> draws false warnings
// from GCC 12 under the sanitizers.)
bool speaksOfAMac(const std::string& text) {
    if (text.find("System Settings") != std::string::npos) return true;
    for (const std::string word : {"Mac", "macOS"})
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const auto end = at + word.size();
            const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
            const bool after = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
            if (before && after) return true;
        }
    return false;
}

TEST(Wording, TheHostSaysComputerAndSettings) {
    SharingState fromMac = testing::states::connected("Pad");
    fromMac.talk = {Uuid::random(), TalkDirection::fromMac};
    SharingState waiting = testing::states::connected("Pad");
    waiting.talk = {Uuid::random(), TalkDirection::waiting};
    SharingState allowedOff = testing::states::allReady();
    allowedOff.allowed = false;
    SharingState requested = testing::states::sharing();
    requested.request = "Pad";
    const std::vector<SharingState> all{testing::states::nothingGranted(), testing::states::allReady(0), testing::states::allReady(2),
                                        allowedOff, testing::states::sharing(), requested, waiting, fromMac};
    // "Pair a Mac" names the device application's own button, which keeps its words.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (const std::string& text : shownTexts(all[i])) {
            std::string rest = text;
            for (auto at = rest.find("Pair a Mac"); at != std::string::npos; at = rest.find("Pair a Mac"))
                rest.erase(at, 10);
            EXPECT_FALSE(speaksOfAMac(rest)) << "state " << i << ": " << text;
        }
}

}  // namespace
}  // namespace tidewell
