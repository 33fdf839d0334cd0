/*
 * Pins down the card application rules: workflow choice, step buttons, who may act, card query
 * text, cost attribution search, topic text and form validation. Qt Test calls the function ending
 * in _data first, then runs the test of the same name once per row, with QFETCH reading the
 * columns by name. Tests share no mutable state, so rows can be added or reordered freely.
 * Validation starts from one complete form and changes it per row, so the expected message can be
 * traced to that change.
 */
#include "modules/apply/card/CardApplyRules.h"

#include <QtTest>

using namespace CardApplyRules;
using platform::TDateTime;

// addColumn and QFETCH carry values through Qt's meta-type system, so an enum used as a column
// type is registered here. The macro specializes a Qt template and therefore has to stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(TLumoCardApplyType)
Q_DECLARE_METATYPE(TLumoDeviceUse)
Q_DECLARE_METATYPE(TLumoWorkFlowType)
Q_DECLARE_METATYPE(TLumoUserRoleType)

namespace {

// Must name the same day as ApplyDayOf(), because the return date rows calculate from that day
// while the "not earlier than" message is expected to quote this text unchanged, time included.
const QString ApplyTimeText = QStringLiteral("2026-12-16 09:30:00");
// The apply day, built at run time (the date unit has its own statics).
TDateTime ApplyDayOf() { return TDateTime::FromDate(2026, 12, 16); }

// A form that passes every rule of its sub-kind; each row of the table breaks one.
TCardApplyValues Complete(TLumoCardApplyType AType) {
    TCardApplyValues values;
    values.CardApplyType = AType;
    values.FormNumber = QStringLiteral("JJ-0001");
    values.Topic = QStringLiteral("主题");
    values.ApplyTimeText = ApplyTimeText;
    values.Department = QStringLiteral("研发部");
    values.CostAttributionChosen = true;
    values.CardUseChosen = true;
    values.CardUse = gduInsideAuthorized;
    values.CustomerName = QStringLiteral("某客户");
    // TDateTime counts in days, so this is 2027-10-12. It lies inside both the 365 day limit for
    // non-sales forms and the 1095 day limit for sales forms, which lets one base form serve every
    // sub-kind.
    values.ReturnTime = TDateTime(ApplyDayOf().Value() + 300);
    values.DepManagerName = QStringLiteral("李四");
    // Has to differ from UserId, since a department manager who is also the applicant is refused.
    values.DepManagerId = 100;
    values.UserId = 77;
    // The two lines differ in use and type to satisfy the duplicate rule of the branch form. Their
    // dates are copied from ReturnTime, so it must be set first; a test that later moves the
    // header date leaves these lines at day 300 unless it moves them too.
    values.Lines = {{gduInsideAuthorized, gdtLocal, 1, values.ReturnTime}, {gduTrial, gdtNet, 2, values.ReturnTime}};
    return values;
}

} // namespace

class TestCardApplyRules : public QObject {
    Q_OBJECT

private slots:
    // For the non-sales form the use decides first: a present is split by whether the applicant
    // belongs to a branch, while the inside trial row gets its own flow even with a branch
    // applicant.
    void workFlowType_data() {
        QTest::addColumn<TLumoCardApplyType>("type");
        QTest::addColumn<TLumoDeviceUse>("use");
        QTest::addColumn<bool>("branchApplicant");
        QTest::addColumn<TLumoWorkFlowType>("expected");
        QTest::newRow("branch") << catOrgCardApply << gduPresent << true << wfBranchCardApply;
        QTest::newRow("personal sales") << catPersonCardApply << gduPresent << true << wfPersonCardApply;
        QTest::newRow("present, branch applicant")
            << catPersonCardproductApply << gduPresent << true << wfPersonCardProduct3Apply;
        QTest::newRow("present, trunk applicant")
            << catPersonCardproductApply << gduPresent << false << wfPersonCardProduct2Apply;
        QTest::newRow("inside trial") << catPersonCardproductApply << gduInsideAuthorized << true
                                      << wfPersonCardProduct1Apply;
    }
    void workFlowType() {
        QFETCH(TLumoCardApplyType, type);
        QFETCH(TLumoDeviceUse, use);
        QFETCH(bool, branchApplicant);
        QFETCH(TLumoWorkFlowType, expected);
        QCOMPARE(CardWorkFlowType(type, use, branchApplicant), expected);
    }

    // The "type 2", "type 3" and "type 4" in the row names go with the flows numbered Product1,
    // Product2 and Product3, so the suffix is one lower. Rights depend on the flow as well as the
    // role: the CEO may use the card in type 2 but only agree or reject in type 3.
    void stepActions_data() {
        QTest::addColumn<TLumoCardApplyType>("type");
        QTest::addColumn<TLumoWorkFlowType>("workFlow");
        QTest::addColumn<TLumoUserRoleType>("role");
        QTest::addColumn<QString>("shown"); // A agree, R reject, U use, "-" remark hidden
        const auto org = catOrgCardApply, sales = catPersonCardApply, other = catPersonCardproductApply;
        QTest::newRow("applicant's step") << org << wfBranchCardApply << urApplior << "U-";
        QTest::newRow("hander, type 3") << other << wfPersonCardProduct2Apply << urHander << "U-";
        QTest::newRow("hander, type 4") << other << wfPersonCardProduct3Apply << urHander << "U-";
        QTest::newRow("hander, type 2") << other << wfPersonCardProduct1Apply << urHander << "ARU";
        QTest::newRow("manufacturing") << sales << wfPersonCardApply << urManufacturingManager << "AR";
        QTest::newRow("sales, department") << sales << wfPersonCardApply << urDepartmentManager << "AR";
        QTest::newRow("branch, department") << org << wfBranchCardApply << urDepartmentManager << "ARU";
        QTest::newRow("type 2, product") << other << wfPersonCardProduct1Apply << urProductManager << "AR";
        QTest::newRow("type 2, CEO") << other << wfPersonCardProduct1Apply << urCEO << "ARU";
        QTest::newRow("type 3, CEO") << other << wfPersonCardProduct2Apply << urCEO << "AR";
        QTest::newRow("type 3, sales service") << other << wfPersonCardProduct2Apply << urSalesServiceManager << "ARU";
        QTest::newRow("type 4, sales service") << other << wfPersonCardProduct3Apply << urSalesServiceManager << "AR";
        QTest::newRow("type 4, department") << other << wfPersonCardProduct3Apply << urDepartmentManager << "AR";
    }
    void stepActions() {
        QFETCH(TLumoCardApplyType, type);
        QFETCH(TLumoWorkFlowType, workFlow);
        QFETCH(TLumoUserRoleType, role);
        QFETCH(QString, shown);
        const TStepActions actions = StepActions(type, workFlow, role);
        // Folding the four flags into one string lets a failed comparison show them all together.
        // Letters are appended in the fixed order A, R, U, "-", and the expected column must
        // follow it.
        QString got;
        if (actions.Agree)
            got += QLatin1Char('A');
        if (actions.Reject)
            got += QLatin1Char('R');
        if (actions.Use)
            got += QLatin1Char('U');
        if (actions.HideRemark)
            got += QLatin1Char('-');
        QCOMPARE(got, shown);
    }

    // Holding the role or being listed by id is enough, but only when the approval number equals
    // the step, fixed at 3 in the call. Ids are matched whole: user 77 is not found in "770,7". In
    // the last row both role and id fit, yet step 2 is refused.
    void mayActOnStep_data() {
        QTest::addColumn<int>("approvalNum");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("holdsRole");
        QTest::addColumn<bool>("expected");
        QTest::newRow("role at the step") << 3 << "" << true << true;
        QTest::newRow("named at the step") << 3 << "5,77,9" << false << true;
        QTest::newRow("id is a prefix only") << 3 << "770,7" << false << false;
        QTest::newRow("role, other step") << 2 << "77" << true << false;
    }
    void mayActOnStep() {
        QFETCH(int, approvalNum);
        QFETCH(QString, ids);
        QFETCH(bool, holdsRole);
        QFETCH(bool, expected);
        TLumoUserRoleTypeSet roles;
        if (holdsRole)
            roles = {urCEO};
        QCOMPARE(MayActOnStep(approvalNum, 3, urCEO, ids, 77, roles), expected);
    }

    // The text is compared exactly, spaces included. An empty exclusion list adds no "not in"
    // clause; otherwise the clause brings its own leading space after the trailing one, which
    // gives the double space before AND.
    void distributionCondition() {
        QCOMPARE(DistributionCondition(gduPresent, gdtNet, {}),
                 QStringLiteral(" card_use = 2 AND card_type = 1 AND card_state_id = 0 "));
        QCOMPARE(
            DistributionCondition(gduTrial, gdtLocal, {11, 12}),
            QStringLiteral(" card_use = 1 AND card_type = 0 AND card_state_id = 0  AND t_card.id not in (11, 12)"));
    }

    // The exact column is a position in the filtered result, not in the full list: "销售ABC" matches
    // the second entry of the source but is expected at 0. Without a full match, ignoring case, it
    // is -1, also for blank input that lists everything.
    void costAttributionFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("exact");
        QTest::newRow("blank lists all") << "  " << QStringList{"研发Abc", "销售abc", "ABC", "市场"} << -1;
        QTest::newRow("part without case") << "aBc" << QStringList{"研发Abc", "销售abc", "ABC"} << 2;
        QTest::newRow("exact stops the list") << "销售ABC" << QStringList{"销售abc"} << 0;
        QTest::newRow("nothing") << "zz" << QStringList{} << -1;
    }
    void costAttributionFilter() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(int, exact);
        const QList<TLumoCostAttributionInfo> all = {{"1", "研发Abc"}, {"2", "销售abc"}, {"3", "ABC"}, {"4", "市场"}};
        // Starts at a value no row expects, so a call that failed to set the index could not pass
        // as "no exact match".
        int exactIndex = -2;
        QStringList got;
        for (const TLumoCostAttributionInfo& info : FilterCostAttributions(all, typed, exactIndex))
            got << info.Name;
        QCOMPARE(got, names);
        QCOMPARE(exactIndex, exact);
    }

    // Names may themselves contain placeholder-like text. Filling the pattern one argument at a
    // time could replace the %1 inside the department name with the next value, so inserted text
    // must not be scanned again.
    void topicKeepsPercentInNames() {
        QCOMPARE(FormatTopic(TopicPattern(catPersonCardApply), {"总部%1", "张%s", "zs"}),
                 QStringLiteral("总部%1@张%s（zs）@个人销售类加密锁申请"));
    }

    // The breach number selects a case in validation() and 0 leaves the form intact, so a new row
    // needs a matching case. An empty message means the form is accepted.
    void validation_data() {
        QTest::addColumn<TLumoCardApplyType>("type");
        QTest::addColumn<int>("breach");
        QTest::addColumn<QString>("message");
        const auto org = catOrgCardApply, sales = catPersonCardApply, other = catPersonCardproductApply;
        QTest::newRow("passes") << other << 0 << "";
        QTest::newRow("blank number") << org << 1 << "数据校验错误，请重新登录";
        QTest::newRow("no line") << org << 2 << "锁数据不能为空";
        QTest::newRow("no cost attribution") << sales << 3 << "请选择费用归属";
        QTest::newRow("no use") << other << 4 << "锁用途不能为空";
        QTest::newRow("no customer") << other << 5 << "客户名称不能为空";
        QTest::newRow("non-sales at 365 days") << other << 6 << "";
        QTest::newRow("non-sales a day later") << other << 7 << "加密锁归还日期不得晚于2027-12-16";
        // 1095 days after 2026-12-16 is 2029-12-15 rather than the 16th, because 2028 has a leap
        // day.
        QTest::newRow("sales a day past 1095") << sales << 8 << "加密锁归还日期不得晚于2029-12-15";
        QTest::newRow("no department manager") << sales << 9 << "部门经理不能为空";
        QTest::newRow("manager is me") << sales << 10 << "部门经理不能为本人";
        QTest::newRow("manager (无), trunk") << other << 11 << "分管领导不能为空";
        QTest::newRow("manager empty, branch") << other << 12 << "销服运作支持部经理不能为空";
        QTest::newRow("count 0") << sales << 13 << "请输入合法的锁数量";
        QTest::newRow("line after header") << sales << 14 << "加密锁归还日期不得晚于2027-10-12";
        QTest::newRow("line before apply day") << sales << 15 << "加密锁归还日期不得早于2026-12-16 09:30:00";
        QTest::newRow("same use and type") << org << 16 << "不允许添加锁用途与锁类型完全相同的记录";
        QTest::newRow("same pair allowed for non-sales") << other << 16 << "";
        QTest::newRow("branch never checks the return date") << org << 17 << "";
    }
    void validation() {
        QFETCH(TLumoCardApplyType, type);
        QFETCH(int, breach);
        QFETCH(QString, message);
        TCardApplyValues v = Complete(type);
        switch (breach) {
        case 1:
            // Spaces alone count as blank.
            v.FormNumber = QStringLiteral("  ");
            break;
        case 2:
            v.Lines.clear();
            break;
        case 3:
            v.CostAttributionChosen = false;
            break;
        case 4:
            v.CardUseChosen = false;
            break;
        case 5:
            v.CustomerName.clear();
            break;
        case 6:
            // The limit is inclusive: day 365 is 2027-12-16 and still passes. The single line
            // returns on the header's date, which is allowed too.
            v.ReturnTime = TDateTime(ApplyDayOf().Value() + 365);
            v.Lines = {{gduPresent, gdtLocal, 1, v.ReturnTime}};
            break;
        case 7:
            // Only the header moves, so the lines at day 300 stay valid and the message comes from
            // the header limit.
            v.ReturnTime = TDateTime(ApplyDayOf().Value() + 366);
            break;
        case 8:
            v.ReturnTime = TDateTime(ApplyDayOf().Value() + 1096);
            break;
        case 9:
            v.DepManagerName.clear();
            break;
        case 10:
            v.DepManagerId = v.UserId;
            break;
        case 11:
            v.ManagerEnabled = true;
            // The placeholder "(无)" is treated as no manager chosen, just like an empty name.
            v.ManagerName = QStringLiteral("(无)");
            break;
        case 12:
            v.ManagerEnabled = true;
            // This flag changes which post the message names; ManagerName stays as the base form
            // left it.
            v.ManagerIsSalesService = true;
            break;
        case 13:
            v.Lines[1].CardCount = 0;
            break;
        case 14:
            // One day past the header's date is 2027-10-13, still within the 365 and 1095 day
            // limits, so the message quotes the header's own date, 2027-10-12.
            v.Lines[1].ReturnTime = TDateTime(v.ReturnTime.Value() + 1);
            break;
        case 15:
            v.Lines[0].ReturnTime = TDateTime(ApplyDayOf().Value() - 1);
            break;
        case 16:
            // Counts stay 1 and 2, showing that use and type alone make a duplicate. The branch
            // form refuses the pair; the non-sales form accepts it.
            v.Lines[1].CardUse = v.Lines[0].CardUse;
            v.Lines[1].CardType = v.Lines[0].CardType;
            break;
        case 17:
            // Far beyond either day limit. The lines move along with the header, so the row shows
            // that neither is capped on a branch form.
            v.ReturnTime = TDateTime::FromDate(2185, 6, 6);
            for (TCardLine& line : v.Lines)
                line.ReturnTime = v.ReturnTime;
            break;
        default:
            break;
        }
        QCOMPARE(Validate(v), message);
    }
};

// The rules need no window, so a core application without a GUI is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(TestCardApplyRules)
#include "tst_CardApplyRules.moc"
