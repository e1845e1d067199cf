// The ad network adapters compiled into the game, by provider id. The core asks for an adapter
// only for a provider of its provider set, and only through this table: no server text ever
// names a module to load. Each adapter is made once per run and the same record comes back on
// every later parse. A test (or the headless driver) may install its own adapter, a scripted one
// say, for any id of the table before that id is first loaded.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "lib_ads/ad_contract.hpp"

namespace lib_ads {

using AdapterFactory = std::function<std::shared_ptr<Adapter>()>;

// Every provider id the ad settings may name, and "kavuro", the house ads.
std::span<const std::string_view> adapter_ids();
bool is_adapter_id(std::string_view id);

// False for an id the table does not hold, or one already loaded in this run.
bool install_adapter(std::string_view id, AdapterFactory make);
// The adapter of an id of the table: the installed one, else the compiled-in one; made on first
// use (its provider set to the id when it names none). Null when the build has none for the id.
std::shared_ptr<Adapter> load_adapter(std::string_view id);
// Whether the id has been asked for in this run (also when the build had no adapter for it).
bool adapter_loaded(std::string_view id);
// The adapters made so far in this run, by id (the system events reach each of them).
std::vector<std::shared_ptr<Adapter>> loaded_adapters();

}  // namespace lib_ads
