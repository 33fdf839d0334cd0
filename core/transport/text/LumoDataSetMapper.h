#pragma once

#include "platform/memtable/MemTableEh.h"

#include <cstddef>
#include <string>

// Reply tables (a JSON array of row objects) into an in-memory table and back.
namespace LumoDataSetMapper {

void Load(platform::TMemTableEh& dataSet, const char* json, std::size_t size);
std::string Save(const platform::TMemTableEh& dataSet);

} // namespace LumoDataSetMapper
