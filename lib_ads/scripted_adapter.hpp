// Scripted ad networks: adapters whose answers a small script gives, so that the core's
// timelines can be played before (and beside) the networks' own adapters. A script is a record
// (JSON in the driver's files):
//
//   {"offers": ["init", "load_interstitial", "show_interstitial"],
//    "load_interstitial": [{"action": "preload", "success": true, "delay": 500}],
//    "show_interstitial": [{"action": "displayed", "inside": true}, {"action": "closed", "delay": 3000}],
//    "is_rewarded_video_ready": true}
//
// "offers" lists the members the adapter has (without it: init, onSystemEvent and every member
// the script answers for); a member it lacks stays empty, as a network that does not serve that
// call. Each call of a member sends every answer of its list: inside the call, before it returns
// ("inside": true), or "delay" ms later on the loop clock (0: on a later turn). A member without
// answers is never answered. An answer is an ad event: "action", and optionally "success",
// "info", "name" (the event name; else the member's unit: interstitial_event for the
// interstitial and video calls, video_event for the rewarded ones, banner_event, panel_event),
// "provider" (another id, to play a stray answer) and "_event".
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.hpp"
#include "lib_ads/ad_contract.hpp"

namespace lib_ads {

class ScriptedAdapter {
  public:
    ScriptedAdapter(std::string provider, eng::Value script);

    // The adapter record, made once; its members act on this script.
    std::shared_ptr<Adapter> adapter();
    // Replaces the script's answers (the members it offers stay as the first script made them).
    void set_script(eng::Value script);
    // Every call in order: {"member", "arg"} (the hook, init parameters or system event given).
    const std::vector<eng::Value>& calls() const;
    std::vector<eng::Value> take_calls();
    // The calls of one member only.
    std::vector<eng::Value> calls_of(std::string_view member) const;

    struct Shared;  // what the adapter's members and its pending answers share with the handle

  private:
    std::shared_ptr<Shared> s_;
    std::shared_ptr<Adapter> adapter_;
};

// Installs a scripted adapter for an id of the adapter table (before it is first loaded); null
// when the id is not in the table or already loaded.
std::shared_ptr<ScriptedAdapter> install_scripted_adapter(std::string_view id, eng::Value script);

}  // namespace lib_ads
