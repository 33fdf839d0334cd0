#pragma once

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"

#include <functional>
#include <memory>

// Where the product frames get their query managers. By default each is created with empty
// arguments (server addresses from the session and the settings); a test or a tool can put
// factories in place that point them elsewhere.
namespace ProductPickerManagers {

using TDataManagerFactory = std::function<std::unique_ptr<TLumoDataQueryManager>()>;
using TDataManagerNewFactory = std::function<std::unique_ptr<TLumoDataQueryManagerNew>()>;

// Both return the factory they replace; an empty factory restores the default.
TDataManagerFactory SetDataManagerFactory(TDataManagerFactory AFactory);
TDataManagerNewFactory SetDataManagerNewFactory(TDataManagerNewFactory AFactory);

std::unique_ptr<TLumoDataQueryManager> NewDataManager();
std::unique_ptr<TLumoDataQueryManagerNew> NewDataManagerNew();

} // namespace ProductPickerManagers
