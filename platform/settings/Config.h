#pragma once

#include <QString>

// The product's settings whose values are the installer's choice (server addresses, analytics
// ids, texts). Three layers, each overriding the one before:
//   1. the defaults compiled into the program (lumo-defaults.ini);
//   2. a file "lumo.ini" beside the program;
//   3. the per-user file "lumo.ini" in $XDG_CONFIG_HOME/Lumo (on Windows the per-user config
//      folder Qt reports).
// Each file is lines of "Key=value" (optionally under [General]; ";" and "#" start comments);
// keys are matched without regard to case. Files are read once, on first use; Reload() reads
// them again.
namespace platform::config {

// Names of the keys of the built-in defaults.
inline constexpr const char* kCurrentApiServer = "CurrentApiServer";
inline constexpr const char* kOlderApiFallbackServer = "OlderApiFallbackServer";
inline constexpr const char* kSignOnServer = "SignOnServer";
inline constexpr const char* kAnalyticsPropertyId = "AnalyticsPropertyId";
inline constexpr const char* kAnalyticsEndpoint = "AnalyticsEndpoint";
inline constexpr const char* kApplicationTitle = "ApplicationTitle";
inline constexpr const char* kCompanyMailDomain = "CompanyMailDomain";
inline constexpr const char* kNetServerAppKey = "NetServerAppKey";

// The value of `key` from the highest layer that has it, else `fallback`. Thread-safe.
QString Value(const QString& key, const QString& fallback = {});
bool Contains(const QString& key);

// Test hooks. SetValue puts a value above every file until Reload(); SetOverrideFiles replaces
// the two override files (an empty path means none) and RestoreDefaultFiles undoes that; both
// drop the values of SetValue and read the files again on next use.
void SetValue(const QString& key, const QString& value);
void SetOverrideFiles(const QString& besideProgramFile, const QString& perUserFile);
void RestoreDefaultFiles();
void Reload();

// Where the two override files are looked for.
QString BesideProgramFile();
QString PerUserFile();

} // namespace platform::config
