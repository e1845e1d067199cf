// The loading dots: a small composite object whose item "sprite" cycles the 18 frames of
// "cross_v3/loading.png" every 720 ms, centred on the object's origin, until destroyed.
#pragma once
#include "engine/value.hpp"
#include "frame/lib_object.hpp"

namespace lib_loading {

// Its argument is ignored.
lib_object::ObjectPtr new_loading_dots(const eng::Value& ignored = eng::Value());

}  // namespace lib_loading
