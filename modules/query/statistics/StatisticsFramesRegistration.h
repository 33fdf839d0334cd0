#pragma once

// Registers the menu frames of the group "统计" (card inventory, card statistics, card-apply
// statistics) in the frame registry. Called once, in order, by the start-up's module-registration
// function.
void RegisterStatisticsFrames();
