#pragma once

#include "core/model/LumoSchema.h"

// Root of every request, response and list item declared with them. Each class creates the lists
// and objects it owns as members, so they are present from construction on and freed with it.
class TLumoBaseData : public TLumoWireObject {
    LUMO_WIRE_CLASS(TLumoBaseData, TLumoWireObject)
};

// The server's error object (the body of a status-299 reply). Both keys are text, also when the
// code is a number.
class TLumoBaseException : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoBaseException, TLumoWireObject,
        (QString, code),
        (QString, message))
    // clang-format on
};
