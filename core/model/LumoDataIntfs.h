#pragma once

#include "core/model/LumoBaseData.h"

// Base of the request classes named after each server operation. The older API's transport copies
// the access token into `Token`; the current API sends it in a header and leaves it empty.
class TLumoBaseRequest : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TLumoBaseRequest, TLumoBaseData,
        (QString, Token))
    // clang-format on
};

// Base of the response classes named after each server operation.
class TLumoBaseResponse : public TLumoBaseData {
    LUMO_WIRE_CLASS(TLumoBaseResponse, TLumoBaseData)
};
