#include "frame/globals.hpp"

#include "engine/runtime.hpp"

namespace frame {

Globals& globals() { return eng::rt().module<Globals>(); }

}  // namespace frame
