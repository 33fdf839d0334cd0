#pragma once

#include "core/model/LumoDataIntfs.h"

// Small wire classes covering every property kind, for the codec tests and the fuzzer.
class TFixtureItem : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TFixtureItem, TLumoBaseData,
        (QString, Name),
        (int, Count))
    // clang-format on
};

class TFixtureGroup : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TFixtureGroup, TLumoBaseData,
        (QString, Title),
        (TLumoObjectList<TFixtureItem>, Items))
    // clang-format on
};

class TFixtureEntity : public TLumoWireObject {
    // clang-format off
    LUMO_WIRE_CLASS(TFixtureEntity, TLumoWireObject,
        (QString, Label),
        (TFixtureItem, Inner))
    // clang-format on
};

class TFixtureRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TFixtureRequest, TLumoBaseRequest,
        (QString, Text),
        (int, Number),
        (qint64, Big),
        (bool, Flag),
        (TLumoApplyType, Kind),
        (TLumoUserRoleTypeSet, Roles),
        (platform::TDateTime, When),
        (QByteArray, Table),
        (TFixtureEntity, Entity),
        (TLumoObjectList<TFixtureGroup>, Groups),
        (TLumoObjectList<TFixtureItem>, Renamed, "renamedList"),
        (TLumoWireObject*, ExtendData))
    // clang-format on
};
