#include "ProductTestServer.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductSessionManager.h"
#include "platform/memtable/MemTableEh.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace LumoProductTable;
using platform::TDateTime;

namespace {

QStringList Codes(const QList<TLumoProductInfo>& AProducts) {
    QStringList codes;
    for (const TLumoProductInfo& p : AProducts)
        codes << p.ProductCode + QLatin1Char('@') + p.ParentCode;
    return codes;
}

// A picker's list: package G1 with two members (one naming its package in other case), a
// product that names itself as its package, and a single product.
QList<TLumoProductInfo> PickerList() {
    QList<TLumoProductInfo> list = {MakeProduct(10, 900, ptGroup, "G1", {}, true),
                                    MakeProduct(1, 101, ptApp, "C101", "G1"), MakeProduct(2, 102, ptDek, "C102", "g1"),
                                    MakeProduct(10, 900, ptGroup, "G1", "G1"), MakeProduct(3, 103, ptJsgz, "C103")};
    list[1].UserCount = 5;
    list[1].FloatCount = 2;
    return list;
}

} // namespace

class TestProductSessionManager : public QObject {
    Q_OBJECT
    platform::TMemTableEh FTable;

    void Tick(const QStringList& ACodes) {
        for (int row = 0; row < FTable.RecordCount(); ++row)
            FTable.SetBoolean(row, 0, ACodes.contains(FTable.AsString(row, fProductCode)) && !IsMemberRow(FTable, row));
    }

private slots:
    void initTestCase() { AddChosenFields(FTable); }

    // Runs first: the session is a process-wide singleton.
    void pasteBeforeCopyDoesNothing() {
        QList<TLumoProductInfo> list = PickerList();
        FillChosen(FTable, list);
        bool changed = true;
        TProductSessionManager::Instance()->MergeProducts(FTable, list, 3, TDateTime(1), TDateTime(2), changed, 0);
        QVERIFY(!changed);
        QCOMPARE(list.size(), 5);
        QCOMPARE(FTable.RecordCount(), 5);
    }

    void instanceIsOne() { QCOMPARE(TProductSessionManager::Instance(), TProductSessionManager::Instance()); }

    // A ticked package brings its members as whole copies; the clipboard lists all but packages.
    void copyTakesMembersOfTickedPackages() {
        const QList<TLumoProductInfo> list = PickerList();
        FillChosen(FTable, list);
        Tick({"G1", "C103"});
        TProductSessionManager* session = TProductSessionManager::Instance();
        session->LoadProducts(FTable, list);
        QCOMPARE(Codes(session->ProductInfos()), (QStringList{"G1@", "C103@", "C101@G1", "C102@g1"}));
        QCOMPARE(session->ProductInfos()[2].UserCount, 5);
        QCOMPARE(session->ProductInfos()[2].FloatCount, 2);
        QCOMPARE(session->ProductInfos()[1].UserCount, 0); // ticked rows keep only their identity
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("规则\t103\t产品103\r\n程序\t101\t产品101\r\n定额\t102\t产品102\r\n"));

        Tick({});
        session->LoadProducts(FTable, list);
        QVERIFY(session->ProductInfos().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // The paste skips products the list already holds (by type and id) and gives the rest the
    // picker's values, in the table and in the list.
    void pasteSkipsKnownAndAppendsWithValues() {
        const QList<TLumoProductInfo> source = PickerList();
        FillChosen(FTable, source);
        Tick({"G1"});
        TProductSessionManager::Instance()->LoadProducts(FTable, source);

        QList<TLumoProductInfo> target = {MakeProduct(77, 101, ptApp, "OTHER")};
        FillChosen(FTable, target);
        bool changed = false;
        const TDateTime start = TDateTime::FromDate(2025, 1, 1);
        const TDateTime end = TDateTime::FromDate(2025, 3, 1);
        TProductSessionManager::Instance()->MergeProducts(FTable, target, 4, start, end, changed, 9);
        QVERIFY(changed);
        QCOMPARE(Codes(target), (QStringList{"OTHER@", "G1@", "C102@g1"}));
        QCOMPARE(target[2].UserCount, 4);
        QCOMPARE(target[2].FloatCount, 9);
        QCOMPARE(target[2].TrialEndDate.Value(), end.Value());
        QCOMPARE(FTable.RecordCount(), 3);
        QCOMPARE(FTable.AsInteger(2, fUserCount), 4);
        QCOMPARE(FTable.AsString(2, fParentCode), QStringLiteral("g1"));
        QVERIFY(!FTable.AsBoolean(2, 0));

        // The same list can be pasted again elsewhere.
        QList<TLumoProductInfo> empty;
        TProductSessionManager::Instance()->MergeProducts(FTable, empty, 1, start, end, changed, 0);
        QVERIFY(!changed);
        QCOMPARE(empty.size(), 3);
    }
};

QTEST_MAIN(TestProductSessionManager)
#include "tst_ProductSessionManager.moc"
