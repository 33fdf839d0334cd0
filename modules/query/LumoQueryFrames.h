#pragma once

// Registers the query frames of this module (forms, cards, deleted cards, accounts) in the frame
// registry under the group "查询". Called once, in order, by the start-up's module-registration
// function, after the frame registry exists.
void RegisterQueryFrames();
