/*
 * Translates the raw cells of the mail table into what the grid shows and leaves the table itself
 * unchanged. The data method reads cells of the same row by field name, so one column's look can
 * depend on another. Whatever it does not translate falls through to the proxied value, and the
 * static helpers turn codes and names into texts without keeping state.
 */
#include "modules/mailbox/LumoMailDisplayModel.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoImageList.h"

#include <QFont>

namespace {

bool IsClosedState(int AState) { return AState == 3 || AState == 4 || AState == 5; }

} // namespace

TLumoMailDisplayModel::TLumoMailDisplayModel(platform::TMemTableEh* AMails, TLumoImageList* AImportance,
                                             QObject* parent)
    : QIdentityProxyModel(parent), FMails(AMails), FImportance(AImportance) {
    setSourceModel(AMails);
}

QString TLumoMailDisplayModel::ProcessStateText(int AProcessState) {
    switch (AProcessState) {
    case 3:
        return QStringLiteral("未审批");
    case 4:
    case 5:
        return QStringLiteral("已审批");
    case 6:
        return QStringLiteral("他人已审批");
    case 7:
        return QStringLiteral("申请人已撤回");
    default:
        return {};
    }
}

QString TLumoMailDisplayModel::NextApproversText(const QString& ANames, int AApplyState) {
    if (IsClosedState(AApplyState))
        return {};
    const QStringList names = ANames.split(QLatin1Char(';'));
    // "A;B" comes back unchanged, while "A;B;C" becomes "A;B等".
    if (names.size() < 3)
        return ANames;
    return QStringLiteral("%1;%2等").arg(names.at(0), names.at(1));
}

QVariant TLumoMailDisplayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    // An identity proxy keeps the source's rows and columns, so the index addresses FMails without
    // mapping.
    const QString field = FMails->FieldName(index.column());
    auto cell = [&](const char* name) { return FMails->Value(row, FMails->FieldByName(QLatin1String(name))); };
    // Tested before the column is looked at, so every cell of an unread row turns bold.
    if (role == Qt::FontRole && cell("readed").toInt() == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (field == QLatin1String("readed")) {
        if (role == Qt::DecorationRole)
            return FImportance->Icon(cell("readed").toInt() == 0 ? 0 : 1);
        // The empty text keeps the number from showing beside the icon.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString();
    }
    // Other roles, editing included, still see the raw codes.
    if (role != Qt::DisplayRole)
        return QIdentityProxyModel::data(index, role);
    if (field == QLatin1String("workflow_type"))
        return WorkFlowTypeNames()[cell("workflow_type").toInt()];
    if (field == QLatin1String("apply_state_id"))
        return ApplyStateDisplayText(cell("apply_state_id"));
    if (field == QLatin1String("next_approval_names"))
        return NextApproversText(cell("next_approval_names").toString(), cell("apply_state_id").toInt());
    if (field == QLatin1String("process_state"))
        return ProcessStateText(cell("process_state").toInt());
    return QIdentityProxyModel::data(index, role);
}
