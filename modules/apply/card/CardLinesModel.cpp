/*
 * Shows card lines from a memory table with readable text for type, use and return date, and turns
 * typed cells back into table values. setData sends the five editable columns through their own
 * checks, which write to FTable themselves; other columns and roles go to the base model. Changes
 * of type and return date are also carried into the row's products through FFrame. The model and
 * its column callbacks hold the table and the frame as plain pointers, so both must stay alive
 * while it is used.
 */
#include "modules/apply/card/CardLinesModel.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/apply/CardApplyTexts.h"
#include "modules/apply/card/CardApplyColumns.h"
#include "modules/apply/card/CardApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QColor>

using namespace CardApplyColumns;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

// An ordinal typed as its number or chosen by its display name; -1 when neither.
template <class TNames> int OrdinalOf(const TNames& ANames, const QString& AText) {
    // The number is tried first and settles the answer: with five names "3" gives 3 and "5" gives
    // -1, with no search by name. Blanks around a number are ignored, but a name must match
    // exactly.
    bool isNumber = false;
    const int number = AText.trimmed().toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number < ANames.Size() ? number : -1;
    for (int i = 0; i < ANames.Size(); ++i)
        if (ANames[i] == AText)
            return i;
    return -1;
}

} // namespace

TCardLinesModel::TCardLinesModel(platform::TMemTableEh* ATable, TCardApplyFrame* AFrame)
    : TLumoDisplayModel(ATable, AFrame), FTable(ATable), FFrame(AFrame) {
    // A stored ordinal outside the name table is shown as blank text, which keeps the lookup
    // within the table's bounds.
    auto ordinal = [ATable](const QModelIndex& i) { return int(ATable->AsInteger(i.row(), i.column())); };
    SetColumnText(colCardType, [ordinal](const QModelIndex& i) {
        const int type = ordinal(i);
        return type >= 0 && type < DeviceTypeNames().Size() ? DeviceTypeNames()[type] : QString();
    });
    SetColumnText(colCardUse, [ordinal](const QModelIndex& i) {
        const int use = ordinal(i);
        return use >= 0 && use < DeviceUseNames().Size() ? DeviceUseNames()[use] : QString();
    });
    SetColumnText(colReturnTime, [ATable](const QModelIndex& i) {
        return ATable->AsDateTime(i.row(), i.column()).Format(QStringLiteral("yyyy-mm-dd"));
    });
    SetColumnColor(colProductCount, [](const QModelIndex&) { return QColor(Qt::blue); });
    SetColumnColor(colDeviceNum, [AFrame](const QModelIndex& i) { return AFrame->DeviceNumColor(i.row()); });
    SetEditableColumns({colCardType, colCardUse, colCardCount, colReturnTime, colRemark});
}

bool TCardLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid())
        return TLumoDisplayModel::setData(index, value, role);
    switch (index.column()) {
    case colCardCount:
        return SetCount(index.row(), value.toString());
    case colReturnTime:
        return SetReturnTime(index.row(), value);
    case colCardType:
        return SetType(index.row(), value.toString());
    case colCardUse:
        return SetUse(index.row(), value.toString());
    // The check may shorten the text, so the table is written on both outcomes: 30 characters are
    // stored as the first 25 and false is returned, while 25 are stored unchanged with true.
    case colRemark: {
        QString remark = value.toString();
        const bool kept = CardApplyTexts::CheckCardRemark(remark);
        FTable->SetText(index.row(), colRemark, remark);
        return kept;
    }
    default:
        return TLumoDisplayModel::setData(index, value, role);
    }
}

// Empty text, "1.5" and "12a" fail the conversion and are treated like a count above MaxCardCount.
// The false answer still changes the row: the 0 replaces the earlier count.
bool TCardLinesModel::SetCount(int ARow, const QString& AText) {
    bool isNumber = false;
    const qint64 count = AText.trimmed().toLongLong(&isNumber);
    if (!isNumber || count > MaxCardCount) {
        ShowInfo(QStringLiteral("加密锁申请数量不能超过99999999！"));
        FTable->SetInteger(ARow, colCardCount, 0);
        return false;
    }
    FTable->SetInteger(ARow, colCardCount, count);
    return true;
}

// Wire text is tried first, then a QDate from an editor or its text form. Nothing is written until
// one of them succeeds, so a refused entry keeps the old date in the row and its products.
bool TCardLinesModel::SetReturnTime(int ARow, const QVariant& AValue) {
    TDateTime date;
    const QString text = AValue.toString().trimmed();
    bool parsed = TDateTime::TryParseWireText(text, date);
    if (!parsed) {
        // Qt reads capital MM as the month; lower-case mm would mean minutes.
        const QDate day = AValue.metaType().id() == QMetaType::QDate
                              ? AValue.toDate()
                              : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        parsed = day.isValid();
        if (parsed)
            date = TDateTime::FromDate(day.year(), day.month(), day.day());
    }
    if (!parsed) {
        ShowInfo(QStringLiteral("请输入合法的时间"));
        return false;
    }
    FTable->SetDateTime(ARow, colReturnTime, date);
    for (TLumoProductInfo& product : FFrame->RowProducts(ARow))
        product.TrialEndDate = date;
    return true;
}

// An unknown type changes nothing. Choosing another type than local leaves the products' user
// counts as they are.
bool TCardLinesModel::SetType(int ARow, const QString& AText) {
    const int type = OrdinalOf(DeviceTypeNames(), AText);
    if (type < 0)
        return false;
    FTable->SetInteger(ARow, colCardType, type);
    // A local card serves one user.
    if (type == gdtLocal)
        for (TLumoProductInfo& product : FFrame->RowProducts(ARow))
            product.UserCount = 1;
    return true;
}

bool TCardLinesModel::SetUse(int ARow, const QString& AText) {
    const int use = OrdinalOf(DeviceUseNames(), AText);
    if (use < 0)
        return false;
    FTable->SetInteger(ARow, colCardUse, use);
    return true;
}
