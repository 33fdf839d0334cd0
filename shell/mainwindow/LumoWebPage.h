#pragma once

#include <QString>

#include <exception>
#include <functional>

// Opens a web page the way the client always has: a URL (text with "://") in Internet Explorer
// when it is installed under the "ProgramFiles" folder, else through the desktop's own handler;
// any other text through the desktop's handler unchanged.
void OpenWebPage(const QString& text);

// Test seam: receives the text instead of a browser. Returns the previous handler.
using TLumoWebPageHandler = std::function<void(const QString& text)>;
TLumoWebPageHandler SetWebPageHandler(TLumoWebPageHandler handler);

// The message of any exception: ours keep theirs, others give what().
QString ExceptionMessage(const std::exception& e);
