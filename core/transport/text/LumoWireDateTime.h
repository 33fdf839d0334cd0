#pragma once

#include "platform/rtl/DateTime.h"

#include <cstddef>
#include <string>

// Date-times on the wire: local time as "yyyy-mm-dd hh:nn:ss", taken apart by fixed positions.
// Works on day numbers directly (no time zone is involved) so whole tables convert quickly; the
// results match platform::TDateTime's own conversions.
namespace LumoWireDateTime {

enum class TParse { Ok, BadFormat };

// "-" at the 5th and 8th and ":" at the 14th and 17th characters, the six numbers at their fixed
// places; the 11th character and anything after the 19th are not looked at.
TParse ParseDateTime(const char* text, std::size_t size, platform::TDateTime& out);
// "yyyy-mm-dd" ("-" at the 5th and 8th characters); anything after the 10th is not looked at.
TParse ParseDate(const char* text, std::size_t size, platform::TDateTime& out);

void AppendDateTime(std::string& out, platform::TDateTime value);
void AppendDate(std::string& out, platform::TDateTime value);

} // namespace LumoWireDateTime
