#pragma once

#include "platform/rtl/Exception.h"

// Raised while a reply is read into an object or a table: a value of the wrong kind for its
// property ("Invalid value for property Name", "Invalid ISO DateTime String", ...).
class ELumoMapperException : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ELumoMapperException"); }
};

// A JSON value of the wrong kind where a particular kind is required (an enumeration that is not
// a number, a list element or table row that is not an object, a typed table field).
class EInvalidCast : public platform::Exception {
public:
    EInvalidCast() : platform::Exception(QStringLiteral("Invalid class typecast")) {}
    QString ClassName() const override { return QStringLiteral("EInvalidCast"); }
};
