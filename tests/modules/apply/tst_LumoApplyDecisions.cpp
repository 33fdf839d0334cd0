/*
 * Checks the rules that decide which actions an apply form offers, whether it may be copied, when
 * closing asks first and what code identifies a stored form. For most tests a data function fills
 * rows, and Qt Test runs the test of the matching name once per row, handing over the columns by
 * name. The two action tests turn their row into a context through State(), then compare the
 * returned flags. Time is passed in as a value, so no test waits on a clock, and no window is
 * needed.
 */
#include "modules/apply/LumoApplyDecisions.h"

#include <QtTest>

using namespace LumoApplyDecisions;
using platform::TDateTime;

// Lets the enums serve as column types, since Qt Test stores test data by metatype. The macro
// specialises a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(TLumoApplyState)
Q_DECLARE_METATYPE(TLumoUserRoleType)
Q_DECLARE_METATYPE(TLumoApplyMode)

namespace {
// The rows repeat this id as text in their id lists, such as "5,77,9", so change both together.
constexpr int kUser = 77;
// TDateTime values are counted in days, so a second is 1/86400 of a unit.
constexpr double kSecond = 1.0 / 86400.0;

// The default role and the empty id list serve viewActions(), which sets only the state and the
// step.
TLumoApplyStateContext State(TLumoApplyState state, int approverNum, TLumoUserRoleType role = urDepartmentManager,
                             const QString& ids = {}) {
    TLumoApplyStateContext s;
    s.ApplyState = state;
    s.ApproverNum = approverNum;
    s.NextApproverRoleType = role;
    s.NextApproverIds = ids;
    return s;
}
} // namespace

class TestLumoApplyDecisions : public QObject {
    Q_OBJECT

private slots:
    // Actions appear when three conditions hold together: the state is asSubmit or asInApproval,
    // approverNum equals openedFor, and the user either holds the step's role or is named in
    // nextIds. The failing rows break one condition and keep the others true where they can.
    void approvalActions_data() {
        QTest::addColumn<TLumoApplyState>("state");
        QTest::addColumn<int>("approverNum");
        QTest::addColumn<int>("openedFor");
        QTest::addColumn<TLumoUserRoleType>("stepRole");
        QTest::addColumn<QString>("nextIds");
        QTest::addColumn<bool>("userHoldsRole");
        QTest::addColumn<QString>("expected"); // agree reject use as "ARU" letters

        QTest::newRow("role at its step") << asSubmit << 2 << 2 << urDepartmentManager << "" << true << "AR";
        QTest::newRow("in approval") << asInApproval << 3 << 3 << urDepartmentManager << "" << true << "AR";
        QTest::newRow("named without the role") << asInApproval << 3 << 3 << urCEO << "5,77,9" << false << "AR";
        // Both 177 and 770 contain 77, so a plain substring search would let this user in.
        QTest::newRow("id must match whole") << asInApproval << 3 << 3 << urCEO << "177,770" << false << "";
        // Role and id both fit here, so only the step mismatch, 3 against 2, can empty the result.
        QTest::newRow("other step number") << asInApproval << 3 << 2 << urDepartmentManager << "77" << true << "";
        QTest::newRow("neither role nor id") << asSubmit << 1 << 1 << urCEO << "5,6" << false << "";
        // The urApplior step adds U to agree and reject; the user gets in by id alone.
        QTest::newRow("applicant's own step") << asInApproval << 4 << 4 << urApplior << "77" << false << "ARU";
        // In this row and the three after it the step, role and id all match, so the state alone
        // withholds the actions.
        QTest::newRow("completed") << asApprovalCompleted << 2 << 2 << urDepartmentManager << "77" << true << "";
        QTest::newRow("rejected") << asApprovalReject << 2 << 2 << urDepartmentManager << "77" << true << "";
        QTest::newRow("withdrawn") << asRevoke << 2 << 2 << urDepartmentManager << "77" << true << "";
        QTest::newRow("temp stored") << aptTempStore << 0 << 0 << urApplior << "77" << true << "";
    }
    void approvalActions() {
        QFETCH(TLumoApplyState, state);
        QFETCH(int, approverNum);
        QFETCH(int, openedFor);
        QFETCH(TLumoUserRoleType, stepRole);
        QFETCH(QString, nextIds);
        QFETCH(bool, userHoldsRole);
        QFETCH(QString, expected);
        // The set always holds one role that no row uses as its step role, so an unrelated role
        // must not grant anything.
        TLumoUserRoleTypeSet roles{urHander};
        if (userHoldsRole)
            roles.Include(stepRole);
        const auto a = ApprovalActions(State(state, approverNum, stepRole, nextIds), openedFor, kUser, roles);
        QString got;
        // The letters are added in a fixed order, so one string compare covers three flags and a
        // failure shows which one differs.
        got += a.Agree ? "A" : "";
        got += a.Reject ? "R" : "";
        got += a.Use ? "U" : "";
        QCOMPARE(got, expected);
        QVERIFY(!a.Revoke && !a.Copy);
    }

    // Revoke needs an owner, a running approval, a known limit and a step from 1 up to the limit:
    // step 2 with limit 2 passes, step 3 with limit 2 fails. While revoking is possible, Copy is
    // set but CopyEnabled is not.
    void viewActions_data() {
        QTest::addColumn<TLumoApplyState>("state");
        QTest::addColumn<int>("approverNum");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("limitKnown");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("revoke");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("copyEnabled");

        QTest::newRow("owner within limit") << asInApproval << 2 << true << true << 2 << true << true << false;
        QTest::newRow("owner at step 1") << asSubmit << 1 << true << true << 3 << true << true << false;
        QTest::newRow("owner beyond limit") << asInApproval << 3 << true << true << 2 << false << false << false;
        // Step 0 lies under the limit of 5, so comparing with the limit alone would wrongly allow
        // it.
        QTest::newRow("step 0 never") << asInApproval << 0 << true << true << 5 << false << false << false;
        QTest::newRow("limit refused") << asInApproval << 1 << true << false << 5 << false << false << false;
        QTest::newRow("not owner") << asInApproval << 1 << false << true << 5 << false << false << false;
        QTest::newRow("owner, rejected") << asApprovalReject << 0 << true << true << 2 << false << true << true;
        // Copying a withdrawn form does not depend on the limit, which is unknown in this row.
        QTest::newRow("owner, withdrawn") << asRevoke << 0 << true << false << 0 << false << true << true;
        QTest::newRow("other, rejected") << asApprovalReject << 0 << false << false << 0 << false << false << false;
        QTest::newRow("owner, completed") << asApprovalCompleted << 0 << true << true << 2 << false << false << false;
    }
    void viewActions() {
        QFETCH(TLumoApplyState, state);
        QFETCH(int, approverNum);
        QFETCH(bool, owner);
        QFETCH(bool, limitKnown);
        QFETCH(int, limit);
        QFETCH(bool, revoke);
        QFETCH(bool, copy);
        QFETCH(bool, copyEnabled);
        const auto a = ViewActions(State(state, approverNum), owner, limitKnown, limit);
        QCOMPARE(a.Revoke, revoke);
        QCOMPARE(a.Copy, copy);
        QCOMPARE(a.CopyEnabled, copyEnabled);
        QVERIFY(!a.Agree && !a.Reject && !a.Use);
    }

    // The first flag suffices for a temp-stored form. With only the second flag the state decides:
    // rejected enables copying, in approval does not. With neither flag even a rejected form stays
    // disabled.
    void copyAfterRevoke() {
        QVERIFY(CopyEnabledAfterRevoke(true, false, aptTempStore));
        QVERIFY(CopyEnabledAfterRevoke(false, true, asApprovalReject));
        QVERIFY(!CopyEnabledAfterRevoke(false, true, asInApproval));
        QVERIFY(!CopyEnabledAfterRevoke(false, false, asApprovalReject));
    }

    // The time limit applies to temp-stored forms, from 0 to 10 seconds after storing. The
    // submitted and rejected rows pass without a store time or an hour later.
    void copyWindow_data() {
        QTest::addColumn<TLumoApplyState>("state");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right after store") << aptTempStore << true << 0 << true;
        QTest::newRow("9 s") << aptTempStore << true << 9 << true;
        QTest::newRow("10 s") << aptTempStore << true << 10 << true;
        QTest::newRow("11 s") << aptTempStore << true << 11 << false;
        QTest::newRow("never stored here") << aptTempStore << false << 0 << false;
        // An elapsed time of -5 is below 10 too, so the rule must also refuse negative spans.
        QTest::newRow("clock went back") << aptTempStore << true << -5 << false;
        QTest::newRow("submitted form") << asSubmit << false << 0 << true;
        QTest::newRow("rejected long ago") << asApprovalReject << true << 3600 << true;
    }
    void copyWindow() {
        QFETCH(TLumoApplyState, state);
        QFETCH(bool, stored);
        QFETCH(int, secondsLater);
        QFETCH(bool, allowed);
        const TDateTime storedAt = TDateTime::FromDateTime(2026, 12, 16, 9, 0, 0);
        // Adding day fractions rounds, and the 10 s case sits exactly on the limit. Taking off
        // 1e-9 of a day, about 86 microseconds, keeps rounding from pushing it over.
        const TDateTime now(storedAt.Value() + secondsLater * kSecond + (secondsLater == 10 ? -1e-9 : 0.0));
        // A default TDateTime stands for a form that was not stored here.
        QCOMPARE(MayCopy(state, stored ? storedAt : TDateTime(), now), allowed);
    }

    // Only the new and edit modes ask, and only until the form is submitted.
    void closeQuestion_data() {
        QTest::addColumn<TLumoApplyMode>("mode");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<bool>("asks");
        QTest::newRow("new") << amNew << false << true;
        QTest::newRow("edit") << amEdit << false << true;
        QTest::newRow("new, submitted") << amNew << true << false;
        QTest::newRow("edit, submitted") << amEdit << true << false;
        QTest::newRow("approval") << amApproval << false << false;
        QTest::newRow("view") << amView << false << false;
    }
    void closeQuestion() {
        QFETCH(TLumoApplyMode, mode);
        QFETCH(bool, submitted);
        QFETCH(bool, asks);
        QCOMPARE(AsksBeforeClose(mode, submitted), asks);
    }

    // The code joins the hash, the mode's ordinal and the number, so one form opened for approval
    // (HC-1-2-2) and for viewing (HC-1-3-2) gets two identities. A new form gets an empty code
    // whatever else is passed.
    void frameIdentity() {
        QCOMPARE(StoredFormHashCode(amNew, QStringLiteral("X"), 3), QString());
        QCOMPARE(StoredFormHashCode(amApproval, QStringLiteral("HC-1"), 2), QStringLiteral("HC-1-2-2"));
        QCOMPARE(StoredFormHashCode(amView, QStringLiteral("HC-1"), 2), QStringLiteral("HC-1-3-2"));
    }
};

QTEST_GUILESS_MAIN(TestLumoApplyDecisions)
#include "tst_LumoApplyDecisions.moc"
