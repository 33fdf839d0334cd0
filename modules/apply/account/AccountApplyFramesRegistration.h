#pragma once

// Registers the account applications (overseas and domestic cloud accounts, account hand-over,
// trial activities): their menu items in the frame registry and their kinds in the
// application-type registry. Called once by the start-up after RegisterApplyFrames().
void RegisterAccountApplyFrames();
