#pragma once

// The developer diagnostics' hot keys, for the whole application: Ctrl+F2 opens the class
// monitor, Ctrl+F3 the window inspector. Installed once as an application event filter (the
// QApplication must exist); a second call does nothing. Counting for the class monitor starts
// with ClassMonitorInstall (ClassMonitor.h), which can run earlier, before the application object.
void InstallDiagnosticsHotKeys();
void RemoveDiagnosticsHotKeys();
