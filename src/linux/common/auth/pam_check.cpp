/*
 * Puts one user through PAM on the calling thread and reduces the outcome to approved or failed.
 * runPam gives PAM the converse callback, which PAM calls from inside its own functions, and
 * converse turns each prompt into a blocking question. The wait ends when an answer or a cancel is
 * written into the PamExchange, whose mutex guards its flags and its answer.
 */
#include "linux/common/auth/pam_check.h"

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tidewell::common {
namespace {

struct Conversation {
    PamExchange* exchange;
    const std::function<void(const std::string&)>* ask;
};

void wipe(std::string& secret) {
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Waits for the person's answer to one question; none when dismissed or withdrawn.
std::optional<std::string> question(Conversation& conversation, const char* label) {
    PamExchange& exchange = *conversation.exchange;
    {
        std::lock_guard lock(exchange.mutex);
        if (exchange.cancelled) return std::nullopt;
        // An earlier question of the same conversation must not answer this one. asking is set
        // before the question goes out, so that a cancel from here on knows to withdraw it.
        exchange.answer.reset();
        exchange.asking = true;
    }
    (*conversation.ask)(label ? label : "");
    std::unique_lock lock(exchange.mutex);
    exchange.answered.wait(lock, [&] { return exchange.cancelled || exchange.answer.has_value(); });
    exchange.asking = false;
    // The outer optional says that the prompt has replied, the inner one holds the password: a
    // dismissed question is an outer value with nothing inside.
    if (exchange.cancelled || !exchange.answer || !*exchange.answer) return std::nullopt;
    std::string password = std::move(**exchange.answer);
    wipe(**exchange.answer);
    exchange.answer.reset();
    return password;
}

int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    auto& conversation = *static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    // PAM releases the array and its strings with free(), hence calloc and strdup. Zeroed entries
    // leave resp null for messages that get no reply.
    auto* replies = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!replies) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        if (message->msg_style != PAM_PROMPT_ECHO_OFF && message->msg_style != PAM_PROMPT_ECHO_ON) {
            continue;  // information and error texts: the outcome tells enough
        }
        std::optional<std::string> answer = question(conversation, message->msg);
        if (!answer) {
            // Dismissed at i = 2, replies 0 and 1 are overwritten and freed here, since PAM takes
            // over the array only on success.
            for (int j = 0; j < i; ++j) {
                if (replies[j].resp) {
                    explicit_bzero(replies[j].resp, std::strlen(replies[j].resp));
                    std::free(replies[j].resp);
                }
            }
            std::free(replies);
            return PAM_CONV_ERR;
        }
        replies[i].resp = strdup(answer->c_str());
        wipe(*answer);
    }
    *responses = replies;
    return PAM_SUCCESS;
}

}  // namespace

std::optional<std::string> currentUser() {
    std::vector<char> buffer(16'384);
    passwd entry{};
    passwd* found = nullptr;
    // Success with found still null means that the user id has no entry. The name points into
    // buffer, so it is copied out before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

OwnerCheck runPam(const PamSettings& settings, PamExchange& exchange,
                  const std::function<void(const std::string&)>& ask) {
    const std::optional<std::string> user = settings.user ? settings.user : currentUser();
    if (!user) return OwnerCheck::failed;
    // PAM is given the address of this local, so it has to live until pam_end.
    Conversation conversation{&exchange, &ask};
    const pam_conv conv{converse, &conversation};
    pam_handle_t* handle = nullptr;
    const int started = settings.configDirectory
                            ? pam_start_confdir(settings.service.c_str(), user->c_str(), &conv,
                                                settings.configDirectory->c_str(), &handle)
                            : pam_start(settings.service.c_str(), user->c_str(), &conv, &handle);
    if (started != PAM_SUCCESS) return OwnerCheck::failed;
    int result = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // The right password is not enough: an expired account, for one, is turned down here.
    if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, result);
    return result == PAM_SUCCESS ? OwnerCheck::approved : OwnerCheck::failed;
}

}  // namespace tidewell::common
