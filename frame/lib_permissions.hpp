// Asks Android for permission to write to external storage (to save an image). The outcome of
// a request is announced only by the event "gotStoragePermissionEvent" with status "approved";
// a refusal sends nothing.
//
// The engine has no permission dialog of its own, so the platform's side lives here: the
// permissions already granted (as the platform would list them) and the open request, which a
// test answers with answer_request.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace lib_permissions {

// true when writing is allowed without asking; none when the request has been opened.
std::optional<bool> check_storage();

// --- The recorded platform side ------------------------------------------------------------
struct Request {
    std::string permission, urgency;
    std::string rationale_title, rationale_text;
    std::string settings_redirect_title, settings_redirect_text;
};
// The permissions the app already holds (empty at start).
std::vector<std::string>& granted_permissions();
// Every request opened, in order.
const std::vector<Request>& requests();
// Whether a request is waiting for its answer.
bool request_open();
// Answers the open request with the permissions the user granted (empty: refused). False when
// no request is open.
bool answer_request(const std::vector<std::string>& granted);

}  // namespace lib_permissions
