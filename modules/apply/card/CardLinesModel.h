#pragma once

#include "modules/pickers/LumoDisplayModel.h"

#include <functional>

class TCardApplyFrame;
namespace platform {
class TMemTableEh;
}

// The card lines as the grid shows and edits them: type and use by name, and typed cells checked
// before they reach the table (a count that is no integer or too large becomes 0, a return date
// that does not parse is refused, a long remark is cut).
class TCardLinesModel : public TLumoDisplayModel {
public:
    TCardLinesModel(platform::TMemTableEh* ATable, TCardApplyFrame* AFrame);
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool SetCount(int ARow, const QString& AText);
    bool SetReturnTime(int ARow, const QVariant& AValue);
    bool SetType(int ARow, const QString& AText);
    bool SetUse(int ARow, const QString& AText);

    platform::TMemTableEh* FTable;
    TCardApplyFrame* FFrame;
};
