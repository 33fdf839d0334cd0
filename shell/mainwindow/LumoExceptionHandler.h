#pragma once

#include <exception>

// The application-wide handler: an exception that leaves an action ends here. It is shown in a
// standard message box captioned with the application title (plain text), and written to the
// event log under the tag "APP".
void HandleApplicationException(const std::exception& e);
