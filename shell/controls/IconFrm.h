#pragma once

#include <QObject>

class TLumoImageList;

// The shared pictures: ImageList (small action icons), ModuleImageList (module icons of the
// navigation bar and start view, the registration's image indexes 0..22) and PageImageList (tab
// icons: the registration's indexes, 41 for the start tab, 42 for detail tabs).
class TIconForm : public QObject {
    Q_OBJECT

public:
    static constexpr int StartPageImage = 41;
    static constexpr int DetailPageImage = 42;

    // The one instance, created on first use and freed when the application ends.
    static TIconForm* Instance();

    TLumoImageList* ImageList() const { return FImageList; }
    TLumoImageList* ModuleImageList() const { return FModuleImageList; }
    TLumoImageList* PageImageList() const { return FPageImageList; }

private:
    TIconForm();

    TLumoImageList* FImageList;
    TLumoImageList* FModuleImageList;
    TLumoImageList* FPageImageList;
};
