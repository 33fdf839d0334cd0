#pragma once

// Registers the application frames of this module: their menu items in the frame registry and
// their kinds in the application-type registry. Called once, in order, by the start-up's
// module-registration function.
void RegisterApplyFrames();
