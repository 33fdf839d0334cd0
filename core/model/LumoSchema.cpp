/*
 * Builds each class's flat field table, parent fields first, and searches it by exact key.
 */
#include "core/model/LumoSchema.h"

#include <cstring>

TLumoSchema::TLumoSchema(const TLumoSchema* parent, const char* className, std::vector<TLumoFieldInfo> own)
    : FParent(parent), FClassName(className), FOwn(std::move(own)) {
    // Lengths must be set before FOwn is copied into FAll, since FindKey reads those copies.
    for (TLumoFieldInfo& f : FOwn) {
        f.KeyLength = std::strlen(f.Key);
    }
    if (FParent) {
        FAll = FParent->Fields();
    }
    FAll.insert(FAll.end(), FOwn.begin(), FOwn.end());
}

const TLumoFieldInfo* TLumoSchema::FindKey(const char* key, std::size_t length) const {
    // The first match wins, so an ancestor's field hides an own one with the same key.
    for (const TLumoFieldInfo& f : FAll) {
        if (f.KeyLength == length && std::memcmp(f.Key, key, length) == 0) {
            return &f;
        }
    }
    return nullptr;
}

const TLumoSchema& TLumoWireObject::StaticSchema() {
    static const TLumoSchema schema(nullptr, "TLumoWireObject", {});
    return schema;
}
