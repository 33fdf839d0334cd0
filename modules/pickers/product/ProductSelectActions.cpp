// The product picker's actions on the chosen list: add, remove, values, import, export, copy and
// paste.
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/util/OrvidHashUtils.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/product/LumoProductList.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductImportFile.h"
#include "modules/pickers/product/ProductListExport.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "modules/pickers/product/ProductSessionManager.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>

using namespace LumoProductTable;
using LumoProductList::HasCode;
using platform::TDateTime;

namespace {

const QString ExcelFilter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");
const QString OverlapMessage = QStringLiteral("所选产品或产品包有重叠，已做重复处理！");
const QString InvalidDateMessage = QStringLiteral("请输入合法的时间");

// An action stays disabled while it runs.
class TActionRunning {
public:
    explicit TActionRunning(QAction* AAction) : FAction(AAction) { FAction->setEnabled(false); }
    // The destructor runs on each way out of the scope, early returns and exceptions included, so
    // the actions below need no clean-up code. It enables the action whatever its state was
    // before.
    ~TActionRunning() { FAction->setEnabled(true); }
    // A copy would enable the action as soon as the copy died, while the original was still
    // running.
    TActionRunning(const TActionRunning&) = delete;
    TActionRunning& operator=(const TActionRunning&) = delete;

private:
    QAction* FAction;
};

// Text that TryStrToInt refuses gives 0. The callers run the value checks first and convert
// afterwards, so a refused entry is reported to the user before this is reached.
int IntOrZero(const QString& AText) {
    int value = 0;
    return TProductValueChecks::TryStrToInt(AText, value) ? value : 0;
}

// A typed cell date, cut to its date; "/" may separate the parts.
bool ParseCellDate(const QString& AText, TDateTime& ADate) {
    // With one separator left, a single parse handles both spellings: "2024/03/05" is parsed as
    // "2024-03-05".
    QString text = AText.trimmed();
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!TDateTime::TryParseWireText(text, ADate))
        return false;
    ADate = ADate.DateOnly();
    return true;
}

// Reads the tick column, column 0, and returns the codes in row order. The result is a list of its
// own, so callers can change FAllRightProducts and refill the table while they walk it.
QStringList TickedCodes(const platform::TMemTableEh& ATable) {
    QStringList codes;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        if (ATable.AsBoolean(row, 0))
            codes << ATable.AsString(row, fProductCode);
    return codes;
}

} // namespace

// Moves the products ticked on the left into the chosen list. Single products are taken as they
// are; a package is expanded into its members, which get the context's common trial values. New
// entries gather in collected and join FAllRightProducts after the loop, and then the pending
// ticks are dropped.
void TProductSelectFrame::AddProducts() {
    if (!FContext)
        return;
    // tries counts the products looked at and additions those collected; a difference means
    // something overlapped. A package with three members, one of them already chosen, gives tries
    // 1 + 3 = 4 and additions 2 + 1 = 3, so the overlap message appears.
    int tries = 0;
    int additions = 0;
    QList<TLumoProductInfo> collected;
    // A code already chosen, or collected in this add, is not added twice.
    auto listed = [&](const QString& code) { return HasCode(FAllRightProducts, code) || HasCode(collected, code); };
    for (const TLumoProductInfo& product : FLeftSelectProducts) {
        ++tries;
        if (listed(product.ProductCode))
            continue;
        if (product.ProductPackageType != pptGroup) {
            collected.append(product);
            ++additions;
            continue;
        }
        QList<TLumoProductInfo> members;
        // One query for each ticked package that is not yet listed; the members come from the
        // query manager, not from the grid.
        FDataManager->GetProductpackageDetails(product.ProductCode, members);
        bool changed = false;
        for (TLumoProductInfo member : members) {
            ++tries;
            // A product chosen on its own earlier is adopted by the package: it gets the parent
            // code, and the common values replace those it had. An entry that already has a parent
            // keeps that parent and its values.
            for (TLumoProductInfo& entry : FAllRightProducts) {
                if (!entry.ParentCode.isEmpty() || entry.ID != member.ID)
                    continue;
                entry.ParentCode = member.ParentCode;
                entry.UserCount = 1;
                entry.TrialType = FContext->CommonTrialType();
                entry.TrialDay = FContext->CommonTrialDay();
                entry.TrialStartDate = FContext->CommonTrialStartDate();
                entry.TrialEndDate = FContext->CommonTrialEndDate();
                entry.FloatCount = 0;
                changed = true;
            }
            // This also catches the entry adopted just above, which is in the chosen list already
            // and must not appear twice.
            if (listed(member.ProductCode))
                continue;
            member.UserCount = 1;
            member.TrialType = FContext->CommonTrialType();
            member.TrialDay = FContext->CommonTrialDay();
            member.TrialStartDate = FContext->CommonTrialStartDate();
            member.TrialEndDate = FContext->CommonTrialEndDate();
            collected.append(member);
            ++additions;
            changed = true;
        }
        // A package goes in when at least one member was collected or adopted. If both members of
        // a package already sit under other packages, tries is 3 and additions 0: nothing is added
        // and the overlap message is shown. The same holds for a package whose query returns no
        // members.
        if (changed) {
            collected.append(product);
            ++additions;
        }
    }
    FAllRightProducts.append(collected);
    if (tries != additions)
        LumoPromptUtils::ShowInfo(OverlapMessage);
    RebuildRightGrid();
    UpdateSelectionHint();
    FLeftSelectProducts.clear();
    // While the flag is set the dataChanged handler returns at once. Without it, unticking the
    // rows would call LeftRowCheckChanged for them, building a record and refreshing the hint row
    // after row.
    FMarkingRows = true;
    for (int row = 0; row < FmtProduct->RecordCount(); ++row)
        FmtProduct->SetBoolean(row, 0, false);
    FMarkingRows = false;
    FdgProduct->SetChecked(false);
}

// Removes the ticked entries together with their members, then looks up the members of what is
// left and puts back those that are missing. Suppose packages A and B share product P, listed once
// under A: removing A takes P away, and the lookup for B finds P missing and adds it again. The
// removals must all be done first, or a member could be restored for a package that is about to
// go.
void TProductSelectFrame::RemoveProducts() {
    for (const QString& code : TickedCodes(*FmtProductSelect))
        LumoProductList::RemoveWithMembers(FAllRightProducts, code);
    // A member shared with a removed package comes back under a package that stays.
    const QList<TLumoProductInfo> remaining = FAllRightProducts;
    // The walk goes over a copy because the body appends to FAllRightProducts; appending to the
    // list being iterated would invalidate its iterators.
    for (const TLumoProductInfo& entry : remaining) {
        // Entries with a parent are members themselves and have nothing to restore.
        if (!entry.ParentCode.isEmpty())
            continue;
        QList<TLumoProductInfo> members;
        FDataManager->GetProductpackageDetails(entry.ProductCode, members);
        for (TLumoProductInfo member : members) {
            if (HasCode(FAllRightProducts, member.ProductCode))
                continue;
            // A restored member takes the values of the package it returns under, not the
            // context's common values, so that it agrees with changes made to that package since.
            member.UserCount = entry.UserCount;
            member.TrialStartDate = entry.TrialStartDate;
            member.TrialEndDate = entry.TrialEndDate;
            member.TrialType = entry.TrialType;
            member.TrialDay = entry.TrialDay;
            member.FloatCount = entry.FloatCount;
            FAllRightProducts.append(member);
        }
    }
    RebuildRightGrid();
    // Sorts the table by product ID; the order of FAllRightProducts stays as it is.
    FmtProductSelect->Sort(FmtProductSelect->FieldByName(fProductId));
    FdgProductSelect->SetChecked(false);
    UpdateSelectionHint();
}

// Changes the list and leaves the table alone, so the caller has to bring the grid up to date:
// SetCommonValues refills it, EditChosenCell writes the cells. A change to a package also reaches
// its members.
void TProductSelectFrame::ApplyProductValue(const QString& AProductCode,
                                            const std::function<void(TLumoProductInfo&)>& AChange) {
    LumoProductList::ApplyToCodeAndMembers(FAllRightProducts, AProductCode, AChange);
}

// Checks the settings above the chosen list and reports all problems in one message. Set, import
// and paste call it before they touch the list.
bool TProductSelectFrame::ValidateCommonSettings() {
    const TProductValueChecks checks = Checks();
    QString trialMessage, userMessage, floatMessage;
    // The mode decides which trial fields count, dates or days; the fields of the other mode are
    // hidden and are not checked.
    bool ok = DateMode() ? checks.CheckTrialDates(TDateTime::FromQDateTime(FedtStartTime->dateTime()),
                                                  TDateTime::FromQDateTime(FedtEndTime->dateTime()), trialMessage)
                         : checks.CheckTrialDays(FedtTrialDay->text(), trialMessage);
    // The check stands to the left of && so that it runs even when an earlier one failed. With ok
    // in front, && would skip it and its message would be missing from the list below.
    ok = checks.CheckUserCount(FedtUserCount->text(), userMessage) && ok;
    ok = checks.CheckFloatCount(FedtFloatCount->text(), floatMessage) && ok;
    if (ok)
        return true;
    QStringList lines{QStringLiteral("设置有误，请重新输入！")};
    // Checks that left no message add no line: a bad user count alone gives the heading and one
    // line under it.
    for (const QString& message : {floatMessage, userMessage, trialMessage})
        if (!message.isEmpty())
            lines << message;
    LumoPromptUtils::ShowInfo(lines.join(QLatin1Char('\n')));
    return false;
}

// Writes the settings to the ticked rows. The values are read once, before the loop, and a ticked
// package passes them on to its members.
void TProductSelectFrame::SetCommonValues() {
    if (!FContext || !ValidateCommonSettings())
        return;
    const int userCount = IntOrZero(FedtUserCount->text());
    // Without floating counts the field is hidden, so its text is ignored and 0 is stored.
    const int floatCount = FContext->WithFloatCount() ? IntOrZero(FedtFloatCount->text()) : 0;
    const TLumoProductTrialType trialType = FContext->CommonTrialType();
    const bool dates = DateMode();
    // One kind of period is stored and the other is reset: in date mode the day count becomes 0,
    // in day mode both dates become default TDateTime values.
    const TDateTime start = dates ? TDateTime::FromQDateTime(FedtStartTime->dateTime()) : TDateTime();
    const TDateTime end = dates ? TDateTime::FromQDateTime(FedtEndTime->dateTime()) : TDateTime();
    const int trialDay = dates ? 0 : IntOrZero(FedtTrialDay->text());
    for (const QString& code : TickedCodes(*FmtProductSelect))
        ApplyProductValue(code, [&](TLumoProductInfo& product) {
            product.UserCount = userCount;
            product.FloatCount = floatCount;
            product.TrialType = trialType;
            product.TrialStartDate = start;
            product.TrialEndDate = end;
            product.TrialDay = trialDay;
        });
    // The selection hint needs no refresh here, since the values change but not the set of
    // products.
    RebuildRightGrid();
    FdgProductSelect->SetChecked(false);
}

// Called by the grid model when the user commits a cell in one of the value columns. It checks the
// text, applies the change to the entry and its members, and returns true; refused text gives a
// message and false, with list and table unchanged.
bool TProductSelectFrame::EditChosenCell(int ARow, int AColumn, const QString& AText) {
    const QString field = FmtProductSelect->FieldName(AColumn);
    const QString code = FmtProductSelect->AsString(ARow, fProductCode);
    const TProductValueChecks checks = Checks();
    QString message;
    // Stays empty when the text is refused; that is the test for failure further down, whichever
    // check said no.
    std::function<void(TLumoProductInfo&)> change;
    if (field == fUserCount || field == fFloatCount || field == fTrialDay) {
        const bool accepted = field == fUserCount    ? checks.CheckUserCount(AText, message)
                              : field == fFloatCount ? checks.CheckFloatCount(AText, message)
                                                     : checks.CheckTrialDays(AText, message);
        if (accepted) {
            const int value = IntOrZero(AText);
            if (field == fUserCount)
                change = [value](TLumoProductInfo& p) { p.UserCount = value; };
            else if (field == fFloatCount)
                change = [value](TLumoProductInfo& p) { p.FloatCount = value; };
            else
                change = [value](TLumoProductInfo& p) { p.TrialDay = value; };
        }
    } else {
        // BuildGrids makes five columns editable, and three were handled above, so this branch
        // gets the start or the end date.
        const bool isStart = field == fTrialStartDate;
        TDateTime date;
        const TDateTime rowStart = FmtProductSelect->AsDateTime(ARow, FmtProductSelect->FieldByName(fTrialStartDate));
        const TDateTime rowEnd = FmtProductSelect->AsDateTime(ARow, FmtProductSelect->FieldByName(fTrialEndDate));
        // A new start is compared with the row's end, while a new end goes through CheckTrialDates
        // together with the row's start. In a row running from 2024-01-10 to 2024-03-31, the start
        // may move to 2024-03-31 but not to 2024-04-01.
        if (!ParseCellDate(AText, date)) {
            message = InvalidDateMessage;
        } else if (isStart ? date > rowEnd : !checks.CheckTrialDates(rowStart, date, message)) {
            // Replaces whatever CheckTrialDates left in message, so a refused start and a refused
            // end read alike.
            message = checks.TrialDatesMessage();
        } else if (isStart) {
            change = [date](TLumoProductInfo& p) { p.TrialStartDate = date; };
        } else {
            // Every accepted end date reaches the list, also one equal to the last date entered.
            FEarlyEndTime = date;
            change = [date](TLumoProductInfo& p) { p.TrialEndDate = date; };
        }
    }
    if (!change) {
        LumoPromptUtils::ShowInfo(message);
        return false;
    }
    // If the code is a package, its members change as well. That is why the loop below goes
    // through the whole table and not just the edited row.
    ApplyProductValue(code, change);
    // The cells are refreshed in place: the edit is still being committed to this table.
    for (int row = 0; row < FmtProductSelect->RecordCount(); ++row) {
        const int index =
            LumoProductList::IndexOfCode(FAllRightProducts, FmtProductSelect->AsString(row, fProductCode));
        // A row whose code is not in the list keeps its cells.
        if (index < 0)
            continue;
        const TLumoProductInfo& product = FAllRightProducts.at(index);
        FmtProductSelect->SetInteger(row, FmtProductSelect->FieldByName(fUserCount), product.UserCount);
        FmtProductSelect->SetInteger(row, FmtProductSelect->FieldByName(fFloatCount), product.FloatCount);
        FmtProductSelect->SetInteger(row, FmtProductSelect->FieldByName(fTrialDay), product.TrialDay);
        FmtProductSelect->SetDateTime(row, FmtProductSelect->FieldByName(fTrialStartDate), product.TrialStartDate);
        FmtProductSelect->SetDateTime(row, FmtProductSelect->FieldByName(fTrialEndDate), product.TrialEndDate);
    }
    return true;
}

// Reads products from a workbook and appends those not chosen yet. The settings, the file name,
// the file's content and the query are checked in turn, and a failure in one of them leaves the
// chosen list untouched, because nothing is appended before all have passed.
void TProductSelectFrame::ImportProducts() {
    TActionRunning running(FactImport);
    if (!ValidateCommonSettings())
        return;
    QString fileName;
    if (!ExecuteOpenDialog(window(), QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    // The name is tested again after the dialog, whose filter does not by itself prove the
    // extension. Lower-casing lets "LIST.XLSX" through, and suffix() takes the part after the last
    // dot, so "list.v2.xlsx" passes too.
    if (QFileInfo(fileName).suffix().toLower() != QStringLiteral("xlsx")) {
        LumoPromptUtils::ShowInfo(QStringLiteral("文件格式无效，请导入后缀为.xlsx的文件！"));
        return;
    }
    QList<TLumoProductInfo> products;
    QString message;
    if (!ProductImportFile::ReadProductImportFile(fileName, Checks(), products, message)) {
        LumoPromptUtils::ShowInfo(message);
        return;
    }
    try {
        FDataManagerNew->QueryProduct(gdtLocal, products);
    } catch (const std::exception& e) {
        // platform::Exception brings its own message text; for other exceptions the cast gives
        // null and what() is read as UTF-8.
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        LumoPromptUtils::ShowInfo(
            ProductImportFile::DataErrorMessage(own ? own->Message() : QString::fromUtf8(e.what())));
        return;
    }
    // The keys of the chosen entries are collected once, so an imported product is looked up in
    // the hash instead of being compared with the whole list.
    TStrKeyStrHash keys(257, false);
    for (const TLumoProductInfo& entry : FAllRightProducts) {
        const QString key = LumoProductList::ProductKey(entry);
        // Entries that share a key are stored once, under the first code found.
        if (!keys.FindNode(key))
            keys.Add(key, entry.ProductCode);
    }
    bool skipped = false;
    for (const TLumoProductInfo& product : products) {
        // On a match the chosen entry stays with its values and the imported one is left out.
        if (keys.FindNode(LumoProductList::ProductKey(product)))
            skipped = true;
        else
            FAllRightProducts.append(product);
    }
    RebuildRightGrid();
    UpdateSelectionHint();
    if (skipped)
        LumoPromptUtils::ShowInfo(OverlapMessage);
}

void TProductSelectFrame::DownloadTemplate() {
    // The variable goes into the dialog with a suggested name and comes out with the path to write
    // to.
    QString fileName = QStringLiteral("产品导入模板");
    if (!ExecuteSaveDialog(window(), QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    // Becomes true after the write has finished. A refused download and an exception from either
    // step therefore end in the same failure message.
    bool saved = false;
    try {
        QByteArray data;
        if (FDataManager->DownLoadTemplateFile(ttProdcutImportTemplate, data)) {
            SaveStringToFile(fileName, data);
            saved = true;
        }
    } catch (const std::exception&) {
        saved = false;
    }
    LumoPromptUtils::ShowInfo(saved ? QStringLiteral("下载模板文件成功！") : QStringLiteral("下载模板文件失败！"));
}

// Fills mtProductOnly anew from the chosen list, so the export neither reads nor disturbs the
// ticks in the visible grid. Without a context it exports in date mode with no floating count.
void TProductSelectFrame::ExportProducts() {
    TActionRunning running(FactExport);
    const TLumoProductTrialType trialType = FContext ? FContext->CommonTrialType() : pttDate;
    FillExport(*FmtProductOnly, FAllRightProducts, trialType);
    ExportProductTable(*FmtProductOnly, trialType, FContext && FContext->WithFloatCount());
}

// Hands over both the table and the list, through the same TProductSessionManager instance that
// PasteProducts merges from.
void TProductSelectFrame::CopyProducts() {
    TActionRunning running(FactCopyProducts);
    TProductSessionManager::Instance()->LoadProducts(*FmtProductSelect, FAllRightProducts);
}

// Merges copied products into the chosen list, giving them the counts and dates now in the
// settings, which is why those are validated first. There is no RebuildRightGrid here as after an
// import, because MergeProducts is given the table along with the list.
void TProductSelectFrame::PasteProducts() {
    TActionRunning running(FactParseProducts);
    if (!ValidateCommonSettings())
        return;
    const int userCount = IntOrZero(FedtUserCount->text());
    const int floatCount = FContext && FContext->WithFloatCount() ? IntOrZero(FedtFloatCount->text()) : 0;
    bool changed = false;
    TProductSessionManager::Instance()->MergeProducts(
        *FmtProductSelect, FAllRightProducts, userCount, TDateTime::FromQDateTime(FedtStartTime->dateTime()),
        TDateTime::FromQDateTime(FedtEndTime->dateTime()), changed, floatCount);
    UpdateSelectionHint();
    if (changed)
        LumoPromptUtils::ShowInfo(OverlapMessage);
}
