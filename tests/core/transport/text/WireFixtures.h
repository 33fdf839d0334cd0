#pragma once

#include "core/model/LumoDataIntfs.h"

// Small wire classes covering every property kind, for the codec tests and the fuzzer.
class TFixtureItem : public TLumoBaseData {
    LUMO_WIRE_CLASS(TFixtureItem, TLumoBaseData,
        (QString, Name),
        (int, Count))
};

class TFixtureGroup : public TLumoBaseData {
    LUMO_WIRE_CLASS(TFixtureGroup, TLumoBaseData,
        (QString, Title),
        (TLumoObjectList<TFixtureItem>, Items))
};

class TFixtureEntity : public TLumoWireObject {
    LUMO_WIRE_CLASS(TFixtureEntity, TLumoWireObject,
        (QString, Label),
        (TFixtureItem, Inner))
};

class TFixtureRequest : public TLumoBaseRequest {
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
};
