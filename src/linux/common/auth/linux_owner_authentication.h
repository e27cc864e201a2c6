#pragma once
// Owner authentication on Linux: the desktop's polkit agent when one runs (pkcheck with user
// interaction for our own action, which asks for the user's own password), otherwise PAM for the
// current user with the password asked through the application's PasswordPrompt.
#include <memory>
#include <optional>
#include <string>

#include "linux/common/auth/password_prompt.h"
#include "core/platform/loop.h"
#include "core/platform/owner_authentication.h"

namespace tidewell::common {

// The polkit action the host asks for; its policy file lives in data/polkit.
inline constexpr const char* polkitAction = "org.tidewell.host.intercom";
// The PAM service; without its own file in /etc/pam.d PAM uses the system's "other" stack.
inline constexpr const char* pamService = "tidewell-host";

struct PamSettings {
    std::string service = pamService;
    std::optional<std::string> configDirectory;  // a private pam.d (tests); none: the system's
    std::optional<std::string> user;             // none: the user running the host
};

// PAM only: pam_authenticate and pam_acct_mgmt on a worker thread, its questions routed to the
// prompt. loop and prompt must outlive it.
std::unique_ptr<OwnerAuthentication> pamOwnerAuthentication(Loop& loop, PasswordPrompt& prompt,
                                                            PamSettings settings = {});

// The polkit check program; run without a shell, its exit status is the answer.
inline constexpr const char* pkcheckProgram = "/usr/bin/pkcheck";

// polkit first, PAM when no agent or no polkit answers (pkcheck missing, no authority, our action
// not installed).
std::unique_ptr<OwnerAuthentication> desktopOwnerAuthentication(
    Loop& loop, PasswordPrompt& prompt, PamSettings settings = {},
    std::string polkitProgram = pkcheckProgram);

}  // namespace tidewell::common
