#pragma once

// Attaches the batch hand-over and batch change to every card query frame; called once at
// start-up after the query frames are registered.
void RegisterCardBatchFrames();
