#pragma once

// Registers the four mailbox frames (inbox, notifications, original and draft box) in the
// group "稿件箱". Called once, in order, by the start-up's module-registration function.
void RegisterMailBoxFrames();
