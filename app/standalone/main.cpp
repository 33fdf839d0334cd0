// The stand-alone program: the same main window the plug-in shows, in a window of its own.
#include "app/LumoModuleList.h"
#include "shell/app/LumoApplication.h"
#include "shell/app/LumoQtApplication.h"

int main(int argc, char* argv[]) {
    TLumoQtApplication app(argc, argv);
    InitializeLumoModule(LumoModuleRegistrations());
    TLumoApplication& lumo = TLumoApplication::Instance();
    lumo.Initialize();
    return lumo.Run();
}
