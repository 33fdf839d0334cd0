#pragma once

#include "core/vocabulary/LumoTypes.h"

// Sets travel as integers: bit n (2 to the power n) stands for the member whose ordinal is n.
// Reading takes each of the type's ordinals whose bit is set and drops every higher bit.

class TLumoDeviceStatusSetConverter {
public:
    static quint16 ToWord(TLumoDeviceStatusSet V) { return static_cast<quint16>(V.Bits()); }
    static TLumoDeviceStatusSet FromWord(quint16 W) { return TLumoDeviceStatusSet::FromBits(W); }
};

class TLumoUserRoleTypeSetConverter {
public:
    static int ToInteger(TLumoUserRoleTypeSet V) { return static_cast<int>(V.Bits()); }
    static TLumoUserRoleTypeSet FromInteger(int I) { return TLumoUserRoleTypeSet::FromBits(static_cast<quint32>(I)); }
};

class TLumoApplyTypeSetConverter {
public:
    static int ToInteger(TLumoApplyTypeSet V) { return static_cast<int>(V.Bits()); }
    static TLumoApplyTypeSet FromInteger(int I) { return TLumoApplyTypeSet::FromBits(static_cast<quint32>(I)); }
};

class TLumoApplyStateSetConverter {
public:
    static int ToInteger(TLumoApplyStateSet V) { return static_cast<int>(V.Bits()); }
    static TLumoApplyStateSet FromInteger(int I) { return TLumoApplyStateSet::FromBits(static_cast<quint32>(I)); }
};
