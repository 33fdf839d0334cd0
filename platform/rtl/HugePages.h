#pragma once

#include <QtGlobal>

namespace platform {

// Asks the system to back the long buffer at AData (ABytes of room, not yet written) with huge
// pages where it gives them on request: writing tens of megabytes then takes a page fault per
// 2 MiB instead of one per 4 KiB, which on a virtual machine is most of the time a long reply
// takes. Only the whole huge pages inside the buffer are asked for; a short buffer is left as it
// is, and so is any buffer where the system has no such pages.
void AdviseHugePages(void* AData, qsizetype ABytes);

} // namespace platform
