#pragma once

#include <QString>

namespace platform {

// Implemented by exceptions that keep technical detail (which server, which part of a file, the
// library's own words) apart from the short text the user is shown as their message: the event
// log records the detail, the message box the message.
class IExceptionDetail {
public:
    virtual ~IExceptionDetail() = default;
    virtual QString Detail() const = 0;
};

} // namespace platform
