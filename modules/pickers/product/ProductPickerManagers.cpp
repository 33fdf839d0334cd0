/*
 * Keeps two replaceable factories and creates the query managers through them, falling back to the
 * default constructor while a factory is empty.
 */
#include "modules/pickers/product/ProductPickerManagers.h"

#include <utility>

namespace ProductPickerManagers {

namespace {

// A function-local static is built on first use, so a factory can be set during static
// initialisation elsewhere.
TDataManagerFactory& DataManagerFactory() {
    static TDataManagerFactory factory;
    return factory;
}

TDataManagerNewFactory& DataManagerNewFactory() {
    static TDataManagerNewFactory factory;
    return factory;
}

} // namespace

TDataManagerFactory SetDataManagerFactory(TDataManagerFactory AFactory) {
    return std::exchange(DataManagerFactory(), std::move(AFactory));
}

TDataManagerNewFactory SetDataManagerNewFactory(TDataManagerNewFactory AFactory) {
    return std::exchange(DataManagerNewFactory(), std::move(AFactory));
}

std::unique_ptr<TLumoDataQueryManager> NewDataManager() {
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    return DataManagerFactory() ? DataManagerFactory()() : std::make_unique<TLumoDataQueryManager>();
}

std::unique_ptr<TLumoDataQueryManagerNew> NewDataManagerNew() {
    return DataManagerNewFactory() ? DataManagerNewFactory()() : std::make_unique<TLumoDataQueryManagerNew>();
}

} // namespace ProductPickerManagers
