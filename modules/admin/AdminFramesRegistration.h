#pragma once

// Registers the administration frames of the group "管理": role members, region rights and
// assistants. Called once, in order, by the start-up's module-registration function.
void RegisterAdminFrames();
