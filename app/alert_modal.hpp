// The window's drawing of native alerts: the top open alert as a modal panel above everything.
#pragma once

namespace app {

// Keeps a modal on the stage in step with the open alerts (redrawn when one opens or closes).
void install_alert_modal();

}  // namespace app
