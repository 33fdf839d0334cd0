#pragma once

#include "modules/apply/LumoApplyFram.h"
#include "modules/mailbox/MailBoxFram.h"
#include "tests/support/DevServerSession.h"

#include <QString>

#include <memory>
#include <vector>

// The mailbox walked the way a person walks it with scripts/run: a box opened as its menu item
// opens it, a form number typed into the number filter and 查询 clicked, the form's row
// double-clicked, and the form it opened shown as its tab would be. The boxes and forms live as
// long as the road.
class TInboxRoad {
public:
    explicit TInboxRoad(TDevServerFrames& ABench) : FBench(ABench) {}

    // A box opened as its menu item opens it, on screen.
    template <class TBox> TMailBoxFrame* Box() {
        FBoxes.push_back(FBench.Open<TBox>());
        return OnScreen(FBoxes.back().get());
    }
    // The box opened last.
    TMailBoxFrame* LastBox() const { return FBoxes.empty() ? nullptr : FBoxes.back().get(); }
    // Types ANumber into the number filter and clicks 查询.
    static void Search(TMailBoxFrame* ABox, const QString& ANumber);
    // The row of the mail about form ANumber in the box, -1 when the box lists none.
    static int RowOf(const TMailBoxFrame& ABox, const QString& ANumber);
    // What the grid shows in the column of AField on ARow.
    static QString Shown(const TMailBoxFrame& ABox, int ARow, const char* AField);
    // A double-click on the row's topic; the form it opened, shown as its tab would be, or null.
    TLumoApplyFrame* DoubleClick(TMailBoxFrame* ABox, int ARow);
    // AUser signs in, opens 收件箱, searches ANumber, finds its mail 未审批 and double-clicks it; the form
    // opened for approval, or null with the test failed.
    TLumoApplyFrame* OpenWaiting(const QString& AUser, const QString& ANumber);
    // AUser opens ANumber's waiting mail and clicks AButton once; at the manufacturing step of a
    // card application two stock cards are handed to its line first. The prompts the click
    // raised ("(not opened)" when the form was not found waiting).
    QStringList Decide(const QString& AUser, const QString& ANumber, const QString& AButton);

private:
    static TMailBoxFrame* OnScreen(TMailBoxFrame* ABox);

    TDevServerFrames& FBench;
    std::vector<std::unique_ptr<TMailBoxFrame>> FBoxes;
};
