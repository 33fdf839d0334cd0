/*
 * Adds a month picker to the card sheet's filter row and turns the picked date into the month to
 * query. PrepareSearch checks the date and stores it twice: FSearchMonth goes to the manager in
 * QueryCardDatas, and FMonth ends the default file name. Both are written only after the checks
 * pass, so a refused search leaves the last accepted month in place.
 */
#include "modules/query/statistics/CardStatisticsFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "modules/query/statistics/LumoStatisticsUtils.h"
#include "shell/controls/LumoModuleWidgets.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// 2018-01-01: the first month the server keeps statistics for.
constexpr double FirstStatisticsDay = 43101;
} // namespace

TCardStatisticsFrame::TCardStatisticsFrame(QWidget* owner, TBaseFrameContext* context)
    : TCardSheetFrame(owner, context, "AdvStringGrid1", "alMain") {
    FdtpMonth = new QDateTimeEdit(this);
    FdtpMonth->setObjectName(QStringLiteral("dtpMonth"));
    FdtpMonth->setCalendarPopup(true);
    FdtpMonth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    FilterLayout()->addWidget(LumoModuleWidgets::NewLabel(this, QStringLiteral("月份：")));
    FilterLayout()->addWidget(FdtpMonth);
    // Takes the leftover width, so the controls before it stay together at the start of the row.
    FilterLayout()->addStretch(1);
}

void TCardStatisticsFrame::DoCreate() {
    FdtpMonth->setDateTime(QDateTime::currentDateTime());
    TCardSheetFrame::DoCreate();
}

QStringList TCardStatisticsFrame::GroupNames() const { return StatisticsColumnNames().ToStringList(); }

bool TCardStatisticsFrame::PrepareSearch() {
    const QDateTime chosen = FdtpMonth->dateTime();
    // Compares full date and time, so a later day is refused even when it lies in the current
    // month.
    if (chosen > QDateTime::currentDateTime()) {
        LumoStatisticsUtils::ShowMessage(QStringLiteral("所选日期不能超过当前日期!"));
        return false;
    }
    const platform::TDateTime month = platform::TDateTime::FromQDateTime(chosen);
    if (month.Value() < FirstStatisticsDay) {
        LumoStatisticsUtils::ShowMessage(QStringLiteral("所选月份无数据，请选择2018年1月及之后的月份!"));
        return false;
    }
    FSearchMonth = month;
    // Drops the day: 2024-03-15 gives "202403", while FSearchMonth is made from the full date and
    // time.
    FMonth = chosen.toString(QStringLiteral("yyyyMM"));
    return true;
}

void TCardStatisticsFrame::QueryCardDatas(TLumoDataQueryManager& AManager, int ACountryID,
                                          QList<TLumoCardDataFormInfo>& ACardDatas) {
    AManager.QueryCardStatistics(ACountryID, FSearchMonth, ACardDatas);
}
