#pragma once

// Registers the three card application items under "工作流—锁授权" and the card application's
// frame for stored forms of every sub-kind. Called once at start-up after RegisterApplyFrames().
void RegisterCardApplyFrames();
