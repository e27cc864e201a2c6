#pragma once
// The walkthrough sheet: three pages, the permission rows, the hint and issue lines, and the
// primary button. `HostTour` keeps the sheet's own state (page, last requested permission);
// everything it shows is a function of that state and of `SharingState`.
#include <optional>
#include <string>
#include <string_view>

#include "core/ui/readiness.h"
#include "core/ui/sharing_state.h"

namespace tidewell {

enum class TourStep { welcome = 0, host = 1, pairing = 2 };

// What the primary button of the last page needs from the controller.
class TourHost {
public:
    virtual ~TourHost() = default;
    virtual SharingState state() const = 0;
    virtual void refresh() = 0;
    virtual void start() = 0;
};

enum class HintStyle { callout, plain, secondary };
struct Hint {
    std::string_view text;
    HintStyle style = HintStyle::secondary;
    bool operator==(const Hint&) const = default;
};

// One permission row of the sheet.
struct GrantRow {
    std::string_view label;           // "Screen Recording" / "Accessibility"
    std::string_view icon;            // "checkmark-circle-fill" green / "circle-dashed" ink
    bool showsButton = false;         // only while not granted
    std::string_view buttonLabel;     // "Open Settings" / "Grant access"
    std::string accessibleName;       // "Open Settings for …" / "Grant …"
};

// What pressing a grant row's button asks of the platform.
enum class GrantPress { openSettings, askSystem };

struct HostTour {
    enum class Page { welcome = 1, permissions = 2, pairing = 3 };

    explicit HostTour(Page start = Page::welcome, std::optional<HostGrant> asked = std::nullopt)
        : page(start), requested(asked) {}

    Page page;
    std::optional<HostGrant> requested;   // the permission last asked for from this sheet

    static TourStep step(Page page);
    static std::string_view title(Page page);
    std::string stepLine() const;                 // "Step 1 of 3"
    std::string_view dismissLabel() const;        // "Skip" / "Set up later"
    bool showsBack() const { return page != Page::welcome; }
    void back();
    int rightColumnHeight() const { return page == Page::welcome ? 314 : 476; }

    // Left column under the illustration.
    bool showsSummary() const { return page != Page::welcome; }
    bool showsNote(const SharingState& state) const;

    GrantRow grant(HostGrant grant, const SharingState& state) const;
    // Records the request on the first press; the second press opens the settings.
    GrantPress press(HostGrant grant);
    static bool granted(HostGrant grant, const SharingState& state);
    static bool inputToggleEnabled(const SharingState& state) { return state.accessibility; }

    // Its text may point into `state`.
    Hint hint(const SharingState& state) const;

    // Pairing page.
    static bool showsRouteField(const SharingState& state) { return state.peers == 0; }
    static bool validRoute(const SharingState& state);
    static std::string_view pairingLine(int number, const SharingState& state);
    static std::optional<std::string> issueLine(const SharingState& state);

    std::string_view primaryTitle(const SharingState& state) const;
    bool primaryEnabled(const SharingState& state) const;

    // The primary button. Returns true when the sheet is to close.
    bool advance(TourHost& host);
};

}  // namespace tidewell
