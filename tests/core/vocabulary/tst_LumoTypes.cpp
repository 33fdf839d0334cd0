/*
 * Checks the bit sets, the ordinal range test and the exception type of LumoTypes.h. The set tests
 * compare raw masks in which an enumerator's ordinal is its bit position, so inserting or
 * reordering enumerators changes the expected numbers. Qt Test runs ordinalRange once for each row
 * that ordinalRange_data supplies. The tests share no state, so their order does not matter.
 */
#include "core/vocabulary/LumoTypes.h"

#include <QTest>

class TestLumoTypes : public QObject {
    Q_OBJECT
private slots:
    void setBitsFollowOrdinals();
    void setDropsBitsOutsideItsEnumeration();
    void setIgnoresOrdinalsOutsideItsEnumeration();
    void setOperators();
    void ordinalRange_data();
    void ordinalRange();
    void exceptionWithMessageOnlyHasNoCode();
    void exceptionCarriesCodeAndNamesItsClass();
};

void TestLumoTypes::setBitsFollowOrdinals() {
    TLumoUserRoleTypeSet roles{urApplior, urAdmin, urBranchUser};
    QCOMPARE(roles.Bits(), quint32((1u << 0) | (1u << 2) | (1u << 16)));
    QVERIFY(roles.Contains(urBranchUser));
    QVERIFY(!roles.Contains(urCEO));
    QCOMPARE(roles.Count(), 3);

    TLumoDeviceStateTypeSet states{dstAuth};
    QCOMPARE(states.Bits(), quint32(1u << 20));
    // All() has one bit per enumerator: 0x1FF is bits 0 to 8 and 0x7 is bits 0 to 2, so a new
    // enumerator needs a wider mask here.
    QCOMPARE(TLumoApplyTypeSet::All().Bits(), quint32(0x1FF));
    QCOMPARE(TLumoDeviceStatusSet::All().Bits(), quint32(0x7));
}

void TestLumoTypes::setDropsBitsOutsideItsEnumeration() {
    auto s = TLumoApplyStateSet::FromBits(0xFFFFFFFFu);
    QCOMPARE(s.Bits(), quint32(0x3F));
    QCOMPARE(s, TLumoApplyStateSet::All());
    // The device status mask ends at bit 2, so bit 3 alone leaves nothing.
    QVERIFY(TLumoDeviceStatusSet::FromBits(1u << 3).IsEmpty());
}

void TestLumoTypes::setIgnoresOrdinalsOutsideItsEnumeration() {
    TLumoApplyTypeSet s;
    // 9 is one past the highest apply type. Shifting a 32-bit value by -1 or 40 is undefined in
    // C++, so the range must be checked before the shift.
    s.Include(static_cast<TLumoApplyType>(9));
    s.Include(static_cast<TLumoApplyType>(-1));
    s.Include(static_cast<TLumoApplyType>(40));
    QVERIFY(s.IsEmpty());
    QVERIFY(!TLumoApplyTypeSet::All().Contains(static_cast<TLumoApplyType>(9)));
}

void TestLumoTypes::setOperators() {
    TLumoApplyTypeSet a{atCardApply, atLostApply};
    TLumoApplyTypeSet b{atLostApply, atActivityApply};
    // The members are bits 1, 16 and 256: the union is 273, the shared member 16, and the
    // difference 1.
    QCOMPARE((a + b).Bits(), quint32(1u | 16u | 256u));
    QCOMPARE((a * b).Bits(), quint32(16u));
    QCOMPARE((a - b).Bits(), quint32(1u));
    a.Exclude(atCardApply);
    QCOMPARE(a, (TLumoApplyTypeSet{atLostApply}));
}

void TestLumoTypes::ordinalRange_data() {
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 24 << true;
    QTest::newRow("past end") << 25 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestLumoTypes::ordinalRange() {
    QFETCH(int, ordinal);
    QFETCH(bool, valid);
    QCOMPARE(IsLumoOrdinal<TLumoWorkFlowType>(ordinal), valid);
}

void TestLumoTypes::exceptionWithMessageOnlyHasNoCode() {
    ELumoException e(QStringLiteral("未知错误"));
    QCOMPARE(e.Message(), QStringLiteral("未知错误"));
    QVERIFY(e.ExceptCode().isEmpty());
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("未知错误"));
}

void TestLumoTypes::exceptionCarriesCodeAndNamesItsClass() {
    try {
        throw ELumoException(QStringLiteral("1015"), QStringLiteral("已审批"));
    } catch (const platform::Exception& e) {
        QCOMPARE(e.ClassName(), QStringLiteral("ELumoException"));
        QCOMPARE(platform::ExceptionClassName(e), QStringLiteral("ELumoException"));
        // The pointer form of the cast yields null on a mismatch, which the next check catches
        // before the dereference.
        auto* lumo = dynamic_cast<const ELumoException*>(&e);
        QVERIFY(lumo);
        QCOMPARE(lumo->ExceptCode(), QStringLiteral("1015"));
        QCOMPARE(lumo->Message(), QStringLiteral("已审批"));
    }
}

QTEST_GUILESS_MAIN(TestLumoTypes)
#include "tst_LumoTypes.moc"
