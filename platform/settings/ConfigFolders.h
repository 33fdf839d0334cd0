#pragma once

#include <QString>

namespace platform::detail {

// The first folder of XDG_CONFIG_DIRS ("/etc/xdg" when unset) and XDG_CONFIG_HOME
// ("~/.config" when unset), each with the product's own sub-folder "Lumo".
QString SystemConfigFolder();
QString UserConfigFolder();

} // namespace platform::detail
