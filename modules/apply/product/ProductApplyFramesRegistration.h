#pragma once

// Registers the product, lost-card and return-card applications in the frame registry and in the
// application-type registry; start-up calls it right after RegisterApplyFrames.
void RegisterProductApplyFrames();
