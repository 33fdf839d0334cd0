/*
 * Names an exception by its own ClassName(), or by the runtime's type name otherwise.
 */
#include "platform/rtl/Exception.h"

#include <typeinfo>

namespace platform {

QString ExceptionClassName(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->ClassName();
    }
    return QString::fromLatin1(typeid(e).name());
}

} // namespace platform
