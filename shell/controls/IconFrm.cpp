/*
 * Draws the shared icons at run time instead of loading picture files. The constructor fills three
 * lists whose positions serve as image indexes, so the order of the Add calls matters. Instance
 * creates the object on first use and registers its deletion.
 */
#include "shell/controls/IconFrm.h"

#include "shell/controls/LumoImageList.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPointer>
#include <QStyle>

namespace {
QPointer<TIconForm> GIconForm;

// One glyph per module image index: in-box, notices, originals, drafts, the card applications,
// queries, statistics and administration.
const QString ModuleGlyphs = QStringLiteral("收通原草分售非增交大退丢锁账表盘统辅角角权区统");

// Draws a rounded, coloured square with a white character. All measures follow the size: 32 pixels
// give a radius of 6.4 and a 20 pixel font, 16 pixels give 3.2 and 10.
QPixmap Tile(const QSize& size, int index, QChar glyph) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue steps by 47 degrees and wraps at 360, so neighbouring tiles differ clearly: index 7
    // gives 329, index 8 gives 16.
    p.setBrush(QColor::fromHsv((index * 47) % 360, 150, 210));
    p.setPen(Qt::NoPen);
    const qreal radius = size.width() / 5.0;
    p.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1), radius, radius);
    QFont font = p.font();
    font.setPixelSize(size.height() * 5 / 8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString(glyph));
    return pixmap;
}

void FreeIconForm() { delete GIconForm.data(); }
} // namespace

TIconForm::TIconForm() {
    setObjectName(QStringLiteral("IconForm"));
    FImageList = new TLumoImageList(QSize(16, 16), this);
    FImageList->setObjectName(QStringLiteral("ImageList"));
    FModuleImageList = new TLumoImageList(QSize(32, 32), this);
    FModuleImageList->setObjectName(QStringLiteral("ModuleImageList"));
    FPageImageList = new TLumoImageList(QSize(16, 16), this);
    FPageImageList->setObjectName(QStringLiteral("PageImageList"));

    // Both lists get the same glyph and colour at an index, so a module's tab matches its
    // navigation icon.
    for (int i = 0; i < ModuleGlyphs.size(); ++i) {
        FModuleImageList->Add(Tile(FModuleImageList->ImageSize(), i, ModuleGlyphs[i]));
        FPageImageList->Add(Tile(FPageImageList->ImageSize(), i, ModuleGlyphs[i]));
    }
    // The 23 glyphs fill indexes 0 to 22; dots fill 23 to 40, so that the next two pictures land
    // on 41 and 42.
    while (FPageImageList->Count() < StartPageImage)
        FPageImageList->Add(Tile(FPageImageList->ImageSize(), FPageImageList->Count(), QChar(u'·')));
    FPageImageList->Add(Tile(FPageImageList->ImageSize(), StartPageImage, QChar(u'首')));
    FPageImageList->Add(Tile(FPageImageList->ImageSize(), DetailPageImage, QChar(u'单')));

    // The order here sets the indexes in ImageList; inserting an icon in the middle would shift
    // those after it.
    const QStyle::StandardPixmap actions[] = {
        QStyle::SP_FileIcon,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogCancelButton,
        QStyle::SP_TrashIcon,
        QStyle::SP_BrowserReload,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ArrowUp,
        QStyle::SP_ArrowDown,
        QStyle::SP_DialogOpenButton,
        QStyle::SP_MessageBoxInformation,
        QStyle::SP_MessageBoxQuestion,
    };
    for (QStyle::StandardPixmap icon : actions)
        FImageList->Add(QApplication::style()->standardIcon(icon).pixmap(FImageList->ImageSize()));
}

// Needs a running QApplication, because the constructor makes pixmaps and asks the style for
// icons.
TIconForm* TIconForm::Instance() {
    if (!GIconForm) {
        GIconForm = new TIconForm();
        LumoAddPostRoutine(FreeIconForm);
    }
    return GIconForm;
}
