/*
 * Drives the product picker through its actions, grids and buttons against a test server that
 * serves a small fixed catalogue. A test hands the picker a list of existing products and an
 * answer, a lambda that runs on the shown frame while Execute is still waiting. The answer must
 * end by confirming or cancelling, since that is what lets Execute return. Afterwards the test
 * compares the returned list, the message boxes and, where it matters, the request bodies the
 * server logged. The server fixture and the temporary folder are shared by the whole class, and
 * the paste tests first run one picker to copy and then a second one to paste.
 */
#include "ProductFrameTest.h"
#include "ProductTestServer.h"
#include "core/office/LumoXlsxSheetWriter.h"
#include "modules/pickers/product/LumoProductTable.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "modules/pickers/product/ProductSessionManager.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/xlsx/XlsxReader.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace LumoProductTable;
using nlohmann::ordered_json;
using platform::TDateTime;

namespace {

// A catalogue row in the server's JSON form. The id and the product id are separate numbers, for
// example 10 and 900 for G1, and the display name is built from the product id, so 101 becomes
// 产品101.
ordered_json Row(int AId, int AProductId, int AType, const char* ACode, int APackageType) {
    return {{"id", AId},
            {"product_id", AProductId},
            {"product_type", AType},
            {"product_name", "产品" + std::to_string(AProductId)},
            {"product_code", ACode},
            {"product_package_type", APackageType}};
}

// Functions, not constants: the day numbers are computed after static initialisation.
TDateTime Start() { return TDateTime::FromDate(2025, 1, 1); }
// The last second of the day, so that midnight of 2025-06-30 still lies inside the limit while
// 2025-07-01 lies beyond it. The cell edit cases rely on both.
TDateTime End() { return TDateTime::FromDateTime(2025, 6, 30, 23, 59, 59); }

// Builds an entry as the chosen list holds it, in date mode from Start() to End(). An empty
// AParent means the product was chosen alone; a package code there makes it a member of that
// package. Tests pass a user count other than 1 when they need to see whose count survives.
TLumoProductInfo Chosen(int AId, int AProductId, TLumoProductType AType, const QString& ACode,
                        const QString& AParent = {}, bool AGroup = false, int AUserCount = 1) {
    TLumoProductInfo product = MakeProduct(AId, AProductId, AType, ACode, AParent, AGroup);
    product.UserCount = AUserCount;
    product.TrialType = pttDate;
    product.TrialStartDate = Start();
    product.TrialEndDate = End();
    return product;
}

// The package G1 (C101, C102), the package G2 (C102, C103) and three single products.
QList<TLumoProductInfo> PackageOne() {
    return {Chosen(10, 900, ptGroup, "G1", {}, true), Chosen(1, 101, ptApp, "C101", "G1"),
            Chosen(2, 102, ptDek, "C102", "G1")};
}

// Writes each entry as code@parent in list order, so one comparison covers content, order and
// membership: "C102@G1" is a member of G1, "C102@" the same product chosen alone and "G1@" the
// package itself.
QStringList Codes(const QList<TLumoProductInfo>& AProducts) {
    QStringList codes;
    for (const TLumoProductInfo& p : AProducts)
        codes << p.ProductCode + QLatin1Char('@') + p.ParentCode;
    return codes;
}

// Finds the first row with this product code, or -1. The chosen grid is sorted by product id, so a
// row can't be taken from the order of the list passed in; look it up again after an action that
// adds or removes entries.
int RowOf(const platform::TMemTableEh& ATable, const QString& ACode) {
    for (int row = 0; row < ATable.RecordCount(); ++row)
        if (ATable.AsString(row, fProductCode) == ACode)
            return row;
    return -1;
}

// The heading row of the product import template.
void WriteImportHeadings(TLumoXlsxSheetWriter& ASheet) {
    // The order fixes the column numbers used by the import tests: 0 code, 2 user count, 3 float
    // count, 4 start, 5 end, 6 days. Data starts in row 1, and the name in column 1 is left empty
    // there.
    const QStringList headings = {"产品助记符", "产品名称", "节点数（单机锁填写1）", "浮动配置人数",
                                  "开始时间",   "结束时间", "授权时间（天）"};
    for (int col = 0; col < headings.size(); ++col)
        ASheet.WriteText(0, col, headings[col]);
}

// Expected once per action that meets an overlap, whether the product came by adding, importing or
// pasting.
const QString Overlap = QStringLiteral("所选产品或产品包有重叠，已做重复处理！");

} // namespace

// Qt Test calls the private slots in the order they are declared and feeds each test the rows of
// the slot with the same name plus _data.
class TestProductSelectFram : public QObject {
    Q_OBJECT
    TProductFrameFixture F;
    // Holds the workbooks written by the import, export and template tests and is deleted with the
    // test object. File names must differ between tests and data rows, or one case would find the
    // file of another.
    QTemporaryDir FDir;

    // The filter text of the latest product list request. A body without a Condition falls back to
    // a null JSON value instead of throwing.
    QString LastCondition() const {
        return JsonValueText(
            F.Server->LastBody(TProductTestServer::OlderPath("data/product")).value("Condition", ordered_json()));
    }
    // Counts the product list requests logged so far. Compare the count before and after a step to
    // show that the step sent none.
    int ProductRequests() const { return int(F.Server->Bodies(TProductTestServer::OlderPath("data/product")).size()); }

    // Runs the date-mode picker over the list; true when confirmed.
    bool Pick(const QList<TLumoProductInfo>& AExist, QList<TLumoProductInfo>& AResult, TLumoLicenseType AType,
              const std::function<void(TProductSelectFrame*)>& AAnswer, TDateTime AEnd = End()) {
        // Stays false unless Execute reports a confirmation. A failed QVERIFY or QCOMPARE inside
        // the answer returns from that lambda only, so the code after Pick still runs.
        bool confirmed = false;
        // The second lambda opens the picker and waits in it; the first is run on the frame that
        // appears. Passing two dates selects the date mode overload of Execute, so day mode tests
        // call OnShown themselves.
        OnShown<TProductSelectFrame>(
            AAnswer, [&] { confirmed = TProductSelectFrame::Execute(AExist, AResult, Start(), AEnd, AType); });
        return confirmed;
    }

private slots:
    void initTestCase() {
        F.Start();
        // Row order matters, because the picker shows two rows a page: page 1 holds C101 and C102,
        // page 2 C103 and G1, page 3 only G2. Tests address rows by these positions, so a product
        // inserted here shifts them.
        F.Server->SetCatalogue(
            ordered_json::array({Row(1, 101, 1, "C101", 1), Row(2, 102, 2, "C102", 1), Row(3, 103, 3, "C103", 1),
                                 Row(10, 900, 5, "G1", 2), Row(11, 901, 5, "G2", 2)}),
            2, 45);
        // C102 belongs to both packages. The tests on overlaps and shared members depend on that.
        F.Server->SetMembers("G1",
                             {MakeProduct(1, 101, ptApp, "C101", "G1"), MakeProduct(2, 102, ptDek, "C102", "G1")});
        F.Server->SetMembers("G2",
                             {MakeProduct(2, 102, ptDek, "C102", "G2"), MakeProduct(3, 103, ptJsgz, "C103", "G2")});
    }
    void cleanupTestCase() { F.Stop(); }

    // The chosen list takes the right half of the picker; the offered products the left half less
    // the middle buttons, at any width the window is given.
    void listsTakeHalvesOfTheWidth_data() {
        // The odd width is there for the rounding: the half is an integer division and the right
        // list gets the spare pixel. A client area of 1201 would give a half of 600, so 510 for
        // the left list, 90 for the buttons and 601 for the right.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1400;
        QTest::newRow("odd width") << 1201;
    }
    void listsTakeHalvesOfTheWidth() {
        QFETCH(int, width);
        QList<TLumoProductInfo> result;
        Pick({}, result, ltNet, [width](TProductSelectFrame* frame) {
            QVERIFY(LineGridInput::ShowFrame(frame));
            frame->window()->resize(width, 900);
            // Lets the pending resize and layout events run before the panels are looked up and
            // measured.
            QTest::qWait(0);
            auto* client = frame->findChild<QWidget*>(QStringLiteral("pnlClient"));
            auto* left = frame->findChild<QWidget*>(QStringLiteral("pnlLeft"));
            auto* mid = frame->findChild<QWidget*>(QStringLiteral("pnlMid"));
            auto* right = frame->findChild<QWidget*>(QStringLiteral("pnlRigth"));
            QVERIFY(client && left && mid && right);
            // Retries until the client area has followed the window. The bound is loose on purpose
            // of margins: at 1400 it only asks for more than 700, and the exact checks below use
            // the real client width.
            QTRY_COMPARE(client->width() > width / 2, true);
            const int half = client->width() / 2;
            QCOMPARE(mid->width(), 90);
            QCOMPARE(right->width(), client->width() - half);
            QCOMPARE(left->width(), half - 90);
            // QRect::right() is left plus width minus 1, so the next free pixel is one further.
            // Together with the check on the right panel this shows that there is neither a gap
            // nor an overlap.
            QCOMPARE(mid->geometry().left(), left->geometry().right() + 1);
            QCOMPARE(right->geometry().left(), half);
            frame->acCancel()->trigger();
        });
    }

    // Typed text enters the condition escaped; a changed filter returns to page 1.
    void searchConditionAndPaging() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        Pick({}, result, ltNet, [this](TProductSelectFrame* frame) {
            // The picker queries once while opening, before the answer runs, so this body shows
            // the defaults with no filter set.
            const ordered_json first = F.Server->LastBody(TProductTestServer::OlderPath("data/product"));
            QCOMPARE(JsonValueText(first["Condition"]), QStringLiteral(" 1=1 "));
            QCOMPARE(JsonValueText(first["DeviceType"]), QStringLiteral("单机版"));
            QCOMPARE(first.value("PackageType", -1), int(pptAll));
            QCOMPARE(frame->mtProduct()->RecordCount(), 2);
            // Column 3 shows the product type as text: C101 has type 1 in the catalogue and reads
            // 程序.
            QCOMPARE(frame->dgProduct()->model()->index(0, 3).data().toString(), QStringLiteral("程序"));

            // Choosing a type also moves the package type box, here to index 0. The request below
            // then carries pptSingle and product_type = 2.
            frame->cbProductType()->setCurrentIndex(1); // 定额: single products
            QCOMPARE(frame->cbPackageType()->currentIndex(), 0);
            // Covers three things in one string: the outer blanks are trimmed, the quote is
            // doubled and the single backslash becomes two, so the text can't end the LIKE literal
            // early.
            frame->edtProductName()->setText(QStringLiteral(" O'x\\ "));
            frame->acSearch()->trigger();
            QCOMPARE(LastCondition(),
                     QStringLiteral(" 1=1  and  product_type = 2  and  product_name LIKE '%O''x\\\\%'"));
            QCOMPARE(F.Server->LastBody(TProductTestServer::OlderPath("data/product")).value("PackageType", -1),
                     int(pptSingle));
            // The filter is the same as in the last search, so this really moves on to page 2.
            frame->PageFrame()->acNextPage()->trigger();
            QCOMPARE(F.Server->LastBody(TProductTestServer::OlderPath("data/product")).value("CurrentPage", 0), 2);

            // Only the field changes, with no search in between. Paging has to notice that the
            // filter differs from the one last sent, since page 3 of the old result means nothing
            // in the new one.
            frame->edtProductId()->setText(QStringLiteral("7"));
            frame->PageFrame()->acNextPage()->trigger(); // another filter: page 1 again
            QCOMPARE(F.Server->LastBody(TProductTestServer::OlderPath("data/product")).value("CurrentPage", 0), 1);
            QVERIFY(LastCondition().contains(QStringLiteral(" and  lumo_pid = 7 ")));

            frame->cbProductType()->setCurrentIndex(4); // 组合: no type condition, packages
            QCOMPARE(frame->cbPackageType()->currentIndex(), 1);
            // The product id goes into the condition without quotes, so text that is not a number
            // must be stopped in the picker. An unchanged request count proves it never left.
            const int requests = ProductRequests();
            frame->edtProductId()->setText(QStringLiteral("7 or 1=1"));
            frame->acSearch()->trigger();
            QCOMPARE(ProductRequests(), requests); // refused before any request
            frame->acCancel()->trigger();
        });
        // A single message in the whole run, so the earlier searches, including the one with the
        // quote, were accepted silently.
        QCOMPARE(BoxMessages(prompts), QStringList{QStringLiteral("请输入合法的产品ID")});
    }

    // Ticks survive paging; a package whose member was chosen alone takes it in, with the message.
    void addPackageOverCheckedProduct() {
        // C101 starts as a single product with 3 users. Adding G1, which contains C101, must leave
        // one C101 in the list and not two.
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        const QList<TLumoProductInfo> exist = {Chosen(1, 101, ptApp, "C101", {}, false, 3)};
        QVERIFY(Pick(exist, result, ltNet, [](TProductSelectFrame* frame) {
            // A click outside the check column ticks the row.
            emit frame->dgProduct()->clicked(frame->dgProduct()->model()->index(1, 4));
            // Row 1 of page 1 is C102, and column 4 is not the check column. The second click on
            // the same cell takes the tick off again.
            QCOMPARE(Codes(frame->LeftSelectProducts()), QStringList{"C102@"});
            emit frame->dgProduct()->clicked(frame->dgProduct()->model()->index(1, 4));
            QVERIFY(frame->LeftSelectProducts().isEmpty());
            frame->PageFrame()->acNextPage()->trigger(); // C103, G1
            // Row 1 of page 2 is G1, and column 0 is the check field.
            frame->mtProduct()->SetBoolean(1, 0, true);
            frame->PageFrame()->acPrevious()->trigger();
            frame->PageFrame()->acNextPage()->trigger();
            QVERIFY(frame->mtProduct()->AsBoolean(1, 0)); // still ticked after paging away and back
            frame->acAdd()->trigger();
            // Adding clears the ticks, both the remembered ones and the one shown in the grid, so
            // a second add would not repeat the package.
            QVERIFY(frame->LeftSelectProducts().isEmpty());
            QVERIFY(!frame->mtProduct()->AsBoolean(1, 0));
            // The package counts as one product. Its members are left out, which is why 程序 and 定额
            // stay at 0 although C101 and C102 came with it.
            QCOMPARE(frame->lblProductSelectHint()->text(),
                     QStringLiteral("已添加 1 个产品，其中1 个组合， 0 个程序， 0 个定额， 0 个规则， 0 个云服务"));
            frame->acConfirm()->trigger();
        }));
        QCOMPARE(BoxMessages(prompts), QStringList{Overlap});
        // C101 keeps its place at the front but now belongs to G1, and its user count has gone
        // from 3 to 1.
        QCOMPARE(Codes(result), (QStringList{"C101@G1", "C102@G1", "G1@"}));
        QCOMPARE(result[0].UserCount, 1);
    }

    void addFreshPackageAndSingle() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        QVERIFY(Pick({}, result, ltNet, [](TProductSelectFrame* frame) {
            frame->mtProduct()->SetBoolean(0, 0, true); // C101
            frame->PageFrame()->acNextPage()->trigger();
            frame->PageFrame()->acNextPage()->trigger(); // G2
            // Sets the heading's check state and then sends the heading click, which ticks the
            // rows of the current page. Page 3 holds only G2; the tick on C101 was made on page 1
            // and has to survive two page changes.
            frame->dgProduct()->SetChecked(true);
            emit frame->dgProduct()->TitleBtnClick(0);
            frame->acAdd()->trigger();
            frame->acConfirm()->trigger();
        }));
        QVERIFY(BoxMessages(prompts).isEmpty());
        // C101 is not a member of G2, so there is no overlap and no message, and it stays a single
        // product.
        QCOMPARE(Codes(result), (QStringList{"C101@", "C102@G2", "C103@G2", "G2@"}));
        QCOMPARE(result[1].TrialEndDate.Value(), End().Value());
    }

    // A member that another chosen package also holds comes back under that package.
    void removePackageKeepsSharedMember() {
        // C102 is listed once, under G1, although G2 contains it too. The count of 7 on the G2
        // entries makes it visible which package a restored member takes its settings from.
        QList<TLumoProductInfo> exist = PackageOne();
        exist << Chosen(11, 901, ptGroup, "G2", {}, true, 7) << Chosen(3, 103, ptJsgz, "C103", "G2", false, 7);
        QList<TLumoProductInfo> result;
        QVERIFY(Pick(exist, result, ltNet, [this](TProductSelectFrame* frame) {
            // Drops the requests logged earlier, so the count below covers the removal alone.
            F.Server->ClearRequests();
            frame->mtProductSelect()->SetBoolean(RowOf(*frame->mtProductSelect(), "G1"), 0, true);
            frame->acRemove()->trigger();
            const QList<ordered_json> asked =
                F.Server->Bodies(TProductTestServer::OlderPath("data/productpackagedetail"));
            // The removal asks once, and for G2, the package that stays. Its member list is what
            // reveals that C102 must remain when G1 goes.
            QCOMPARE(asked.size(), 1);
            QCOMPARE(JsonValueText(asked[0]["ProductCode"]), QStringLiteral("G2"));
            // The grid is sorted by product id.
            QCOMPARE(frame->mtProductSelect()->AsString(0, fProductCode), QStringLiteral("C102"));
            frame->acConfirm()->trigger();
        }));
        // C101 leaves with G1, while C102 is added at the end under G2. The returned order is not
        // the grid's order, where C102 comes first.
        QCOMPARE(Codes(result), (QStringList{"C103@G2", "G2@", "C102@G2"}));
        // Entry 2 is C102. It carries the 7 of G2 and not the 1 it had under G1.
        QCOMPARE(result[2].UserCount, 7);
    }

    void cellEdits_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        // The date in the message is the day of End(), the limit passed to the picker.
        const QString dates =
            QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1").arg(QStringLiteral("2025-06-30"));
        // The count cases come in pairs around the bound: 9999 is taken and 10000 refused.
        QTest::newRow("net 9999 users") << int(ltNet) << fUserCount << "9999"
                                        << "";
        QTest::newRow("net 10000 users") << int(ltNet) << fUserCount << "10000"
                                         << QStringLiteral("节点数须为1~9999的正整数");
        QTest::newRow("personal 2 users")
            << int(ltGlobalPersonal) << fUserCount << "2" << QStringLiteral("国外个人云账号授权节点数只能为1");
        // Zero is a valid float count, whereas the user count starts at 1.
        QTest::newRow("float 0") << int(ltGlobalCustomer) << fFloatCount << "0"
                                 << "";
        QTest::newRow("float 10000") << int(ltGlobalCustomer) << fFloatCount << "10000"
                                     << QStringLiteral("浮动数须为0~9999的整数");
        // Also covers slashes as date separators. The typed day is read as midnight, which is
        // before the limit of 23:59:59.
        QTest::newRow("end on the limit") << int(ltNet) << fTrialEndDate << "2025/06/30"
                                          << "";
        QTest::newRow("end a day after") << int(ltNet) << fTrialEndDate << "2025-07-01" << dates;
        QTest::newRow("end before start") << int(ltNet) << fTrialEndDate << "2024-12-31" << dates;
        QTest::newRow("start after end") << int(ltNet) << fTrialStartDate << "2025-07-01" << dates;
        // The time of day is dropped: the check in cellEdits expects plain 2025-02-03.
        QTest::newRow("start ok") << int(ltNet) << fTrialStartDate << "2025-02-03 10:00:00"
                                  << "";
        QTest::newRow("no date") << int(ltNet) << fTrialEndDate << "abc" << QStringLiteral("请输入合法的时间");
    }
    // An accepted value reaches the package and its members in the list; a refused one changes nothing.
    void cellEdits() {
        QFETCH(int, type);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        QVERIFY(Pick(PackageOne(), result, TLumoLicenseType(type), [&](TProductSelectFrame* frame) {
            platform::TMemTableEh* table = frame->mtProductSelect();
            QAbstractItemModel* model = frame->dgProductSelect()->model();
            const int column = table->FieldByName(field);
            // Member rows can be neither edited nor ticked. They follow their package, so a value
            // is changed on the row of G1 only.
            const int member = RowOf(*table, "C101");
            QVERIFY(!(model->flags(model->index(member, column)) & Qt::ItemIsEditable));
            QVERIFY(!(model->flags(model->index(member, 0)) & Qt::ItemIsUserCheckable));
            const QModelIndex cell = model->index(RowOf(*table, "G1"), column);
            QVERIFY(model->flags(cell) & Qt::ItemIsEditable);
            // setData returns false for a refused value. The picker is confirmed before that
            // result is compared, because a failed comparison leaves the lambda and would skip the
            // confirmation.
            const bool taken = model->setData(cell, text, Qt::EditRole);
            frame->acConfirm()->trigger();
            QCOMPARE(taken, message.isEmpty());
        }));
        QCOMPARE(BoxMessages(prompts), message.isEmpty() ? QStringList() : QStringList{message});
        // The package and both its members take an accepted value; a refused one changes nothing.
        const QList<TLumoProductInfo> before = PackageOne();
        QCOMPARE(result.size(), before.size());
        // Checks the package and its members alike. For a refused value the three fields must
        // equal those of a freshly built PackageOne().
        for (int i = 0; i < result.size(); ++i) {
            const TLumoProductInfo& p = result[i];
            if (!message.isEmpty()) {
                QCOMPARE(p.UserCount, before[i].UserCount);
                QCOMPARE(p.TrialStartDate.Value(), before[i].TrialStartDate.Value());
                QCOMPARE(p.TrialEndDate.Value(), before[i].TrialEndDate.Value());
            } else if (field == fUserCount) {
                QCOMPARE(p.UserCount, text.toInt());
            } else if (field == fFloatCount) {
                // The expected float count and the dates below are fixed to the accepted data
                // rows. Another accepted row for these fields needs its expectation changed here
                // as well.
                QCOMPARE(p.FloatCount, 0);
            } else if (field == fTrialEndDate) {
                QCOMPARE(p.TrialEndDate.Value(), TDateTime::FromDate(2025, 6, 30).Value());
            } else {
                QCOMPARE(p.TrialStartDate.Value(), TDateTime::FromDate(2025, 2, 3).Value());
            }
        }
    }

    // A count typed into the chosen list and still in its editor when 确定 is clicked is the
    // package's count in what the picker returns.
    void typedCountThenConfirm() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        QVERIFY(Pick(PackageOne(), result, ltNet, [](TProductSelectFrame* frame) {
            // The frame is brought up through LineGridInput because the test works with a cell
            // editor and a button, not with the model directly.
            QVERIFY(LineGridInput::ShowFrame(frame));
            platform::TMemTableEh* table = frame->mtProductSelect();
            QVERIFY(LineGridInput::TypeIntoCell(frame->dgProductSelect(), RowOf(*table, "G1"),
                                                table->FieldByName(fUserCount), QStringLiteral("5")));
            // Clicks the button instead of triggering the action, so the confirmation is reached
            // the way a user reaches it, with the 5 still uncommitted in the editor.
            QVERIFY(LineGridInput::ClickButton(frame, "btnConfirm"));
        }));
        QVERIFY(BoxMessages(prompts).isEmpty());
        // Without this check an empty result would pass the loop below unnoticed.
        QCOMPARE(result.size(), 3);
        for (const TLumoProductInfo& p : result)
            QCOMPARE(p.UserCount, 5);
    }

    // A refused count is told and the cell keeps taking edits: the next count typed is taken.
    void refusedCountThenAnother() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        QVERIFY(Pick(PackageOne(), result, ltNet, [](TProductSelectFrame* frame) {
            QVERIFY(LineGridInput::ShowFrame(frame));
            platform::TMemTableEh* table = frame->mtProductSelect();
            const int row = RowOf(*table, "G1");
            const int column = table->FieldByName(fUserCount);
            // 10000 is one above the limit and is refused with a message; the same cell must then
            // open again for the 7.
            QVERIFY(LineGridInput::EnterIntoCell(frame->dgProductSelect(), row, column, QStringLiteral("10000")));
            QVERIFY(LineGridInput::EnterIntoCell(frame->dgProductSelect(), row, column, QStringLiteral("7")));
            QVERIFY(LineGridInput::ClickButton(frame, "btnConfirm"));
        }));
        // One message for two edits: the second was accepted without another.
        QCOMPARE(BoxMessages(prompts), QStringList{QStringLiteral("节点数须为1~9999的正整数")});
        for (const TLumoProductInfo& p : result)
            QCOMPARE(p.UserCount, 7);
    }

    // Day mode: the common settings name every broken rule, then set the ticked rows.
    void dayModeCommonSettings() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        bool confirmed = false;
        // Uses the overload of Execute that takes a number of days, here 30, in place of the two
        // dates.
        OnShown<TProductSelectFrame>(
            [](TProductSelectFrame* frame) {
                // The day field is filled from the argument, while the date panel and the end date
                // column are hidden because dates play no part in this mode.
                QCOMPARE(frame->edtTrialDay()->text(), QStringLiteral("30"));
                QVERIFY(frame->pnlTrialDate()->isHidden());
                QVERIFY(frame->dgProductSelect()->isColumnHidden(frame->mtProductSelect()->FieldByName(fTrialEndDate)));
                // Breaks two rules at once, 2 users on a network lock and 366 days, to show that
                // both are named in one message. The common settings hold a network lock to 1
                // user, whereas the cell edit in cellEdits takes up to 9999.
                frame->edtUserCount()->setText(QStringLiteral("2"));
                frame->edtTrialDay()->setText(QStringLiteral("366"));
                frame->mtProductSelect()->SetBoolean(RowOf(*frame->mtProductSelect(), "G1"), 0, true);
                frame->acSetUserCount()->trigger();
                frame->edtUserCount()->setText(QStringLiteral("1"));
                frame->edtTrialDay()->setText(QStringLiteral("365"));
                // Ticks the package again, so the second attempt does not depend on what the
                // refused one did to the tick.
                frame->mtProductSelect()->SetBoolean(RowOf(*frame->mtProductSelect(), "G1"), 0, true);
                frame->acSetUserCount()->trigger();
                frame->acConfirm()->trigger();
            },
            [&] { confirmed = TProductSelectFrame::Execute(PackageOne(), result, 30, ltNet); });
        QVERIFY(confirmed);
        QCOMPARE(BoxMessages(prompts),
                 QStringList{QStringLiteral("设置有误，请重新输入！\n网络锁节点数只能为1\n授权时间须为1~365的正整数")});
        // Only G1 was ticked, yet its members must have the new settings too. An end date of 0
        // means that no date is set.
        for (const TLumoProductInfo& p : result) {
            QCOMPARE(p.TrialDay, 365);
            QCOMPARE(p.TrialType, pttDay);
            QCOMPARE(p.TrialEndDate.Value(), 0.0);
        }
    }

    // Opens the picker with an end date of 0. The limit then falls back to 2019-12-31, and one day
    // later is refused.
    void unsetEndDateAllowsUpTo2019() {
        TLumoPromptScript prompts;
        QList<TLumoProductInfo> result;
        QVERIFY(!Pick(
            PackageOne(), result, ltNet,
            [](TProductSelectFrame* frame) {
                QCOMPARE(frame->edtEndTime()->date(), QDate(2019, 12, 31));
                QAbstractItemModel* model = frame->dgProductSelect()->model();
                const QModelIndex cell = model->index(RowOf(*frame->mtProductSelect(), "G1"),
                                                      frame->mtProductSelect()->FieldByName(fTrialEndDate));
                QVERIFY(!model->setData(cell, QStringLiteral("2020-01-01"), Qt::EditRole));
                const QModelIndex start =
                    model->index(cell.row(), frame->mtProductSelect()->FieldByName(fTrialStartDate));
                // The start has to move first. PackageOne() begins on 2025-01-01, so an end in
                // 2019 would be refused for lying before its start.
                QVERIFY(model->setData(start, QStringLiteral("2019-01-01"), Qt::EditRole));
                QVERIFY(model->setData(cell, QStringLiteral("2019-12-31"), Qt::EditRole));
                frame->acCancel()->trigger();
            },
            TDateTime(0)));
        QVERIFY(result.isEmpty()); // cancel leaves the caller's list
        // Only the refused 2020-01-01 was reported; the two later edits passed.
        QCOMPARE(BoxMessages(prompts).size(), 1);
    }

    void importCompletesAndSkipsKnown() {
        const QString file = FDir.filePath(QStringLiteral("import.xlsx"));
        {
            // The block ends the writer's life before the picker opens the file.
            TLumoXlsxSheetWriter sheet(file, false);
            WriteImportHeadings(sheet);
            // The first digit is the product type and the rest the product id: 1101 is type 1,
            // product 101, and 2555 is type 2, product 555. Product 101 is already in the list as
            // a member of G1; 555 is new.
            sheet.WriteText(1, 0, QStringLiteral("1101"));
            sheet.WriteText(2, 0, QStringLiteral("2555"));
            for (int row : {1, 2}) {
                sheet.WriteInteger(row, 2, 3);
                sheet.WriteInteger(row, 3, 0);
                sheet.WriteDate(row, 4, TDateTime::FromDate(2025, 2, 1));
                sheet.WriteDate(row, 5, TDateTime::FromDate(2025, 3, 1));
            }
            sheet.Commit();
        }
        TLumoPromptScript prompts;
        // File names are queued in the order the three imports below ask for them: one with the
        // wrong extension, one that meets the server error and one that succeeds.
        prompts.AddFileName(FDir.filePath(QStringLiteral("import.xls")));
        prompts.AddFileName(file);
        prompts.AddFileName(file);
        QList<TLumoProductInfo> result;
        QVERIFY(Pick(PackageOne(), result, ltNet, [this](TProductSelectFrame* frame) {
            frame->actImport()->trigger(); // wrong extension
            // Makes the server answer the product query with an error, which must show up inside
            // the message. It is cleared again before the third import.
            F.Server->SetQueryError(QStringLiteral("boom"));
            frame->actImport()->trigger();
            F.Server->SetQueryError({});
            frame->actImport()->trigger();
            // After two failed imports and a good one the action must be usable again.
            QVERIFY(frame->actImport()->isEnabled());
            const ordered_json body = F.Server->LastBody("/api/v1/data/product/query");
            QCOMPARE(body.value("DeviceType", -1), int(gdtLocal));
            // Both rows are sent, the known product included, so the duplicate is sorted out after
            // the reply. The -1 and 0 defaults in these checks stand for a missing key and can't
            // match an expected value.
            QCOMPARE(body["ProductList"].size(), size_t(2));
            QCOMPARE(body["ProductList"][1].value("ProductId", 0), 555);
            QCOMPARE(body["ProductList"][1].value("UserCount", 0), 3);
            frame->acConfirm()->trigger();
        }));
        QCOMPARE(BoxMessages(prompts), (QStringList{QStringLiteral("文件格式无效，请导入后缀为.xlsx的文件！"),
                                                    QStringLiteral("数据错误: boom, 请检查修改后重新导入!"), Overlap}));
        // The existing entries keep their order and C101 stays under G1. Only product 555 is
        // appended, as a single product.
        QCOMPARE(Codes(result), (QStringList{"G1@", "C101@G1", "C102@G1", "I555@"}));
    }

    // A date cell that does not read as a date stops the import with what went wrong in it, in
    // date mode and in day mode alike; empty date cells are no dates where days are counted.
    void importReportsUnreadableDates_data() {
        QTest::addColumn<bool>("days");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message"); // empty: imported
        // Builds the expected message around the cell's text, which is quoted as it stands. An
        // empty cell therefore gives a pair of quotes with nothing between.
        auto data = [](const char* AText) {
            return QStringLiteral("数据错误: '%1'不是有效的日期时间, 请检查修改后重新导入!")
                .arg(QString::fromUtf8(AText));
        };
        QTest::newRow("date mode, start no date") << false << "abc"
                                                  << "2025-03-01" << data("abc");
        // Has the shape of a date, but there is no month 13.
        QTest::newRow("date mode, end no date") << false << "2025-02-01"
                                                << "2025-13-45" << data("2025-13-45");
        QTest::newRow("date mode, no start") << false << ""
                                             << "2025-03-01" << data("");
        // Days are counted in this mode, yet a filled date cell is still read and must be a date.
        QTest::newRow("day mode, end no date") << true << ""
                                               << "abc" << data("abc");
        QTest::newRow("day mode, no dates") << true << ""
                                            << "" << QString();
    }
    void importReportsUnreadableDates() {
        QFETCH(bool, days);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        const QString file = FDir.filePath(QStringLiteral("dates-%1.xlsx").arg(QTest::currentDataTag()));
        {
            TLumoXlsxSheetWriter sheet(file, false);
            WriteImportHeadings(sheet);
            sheet.WriteText(1, 0, QStringLiteral("1101"));
            sheet.WriteInteger(1, 2, 1);
            sheet.WriteInteger(1, 3, 0);
            // An empty text leaves the cell out of the sheet altogether instead of writing an
            // empty string.
            if (!start.isEmpty())
                sheet.WriteText(1, 4, start);
            if (!end.isEmpty())
                sheet.WriteText(1, 5, end);
            // The number of days is written in both modes, so the sheets differ in their date
            // cells only.
            sheet.WriteInteger(1, 6, 30);
            sheet.Commit();
        }
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        // Tells an answer that never got as far as counting from an import that added nothing,
        // which gives 0.
        int chosen = -1;
        const auto answer = [&chosen](TProductSelectFrame* frame) {
            QVERIFY(LineGridInput::ShowFrame(frame));
            QVERIFY(LineGridInput::ClickButton(frame, "btnImport"));
            // Counted inside the picker, because cancelling leaves the caller's list untouched and
            // result would show nothing.
            chosen = frame->mtProductSelect()->RecordCount();
            frame->acCancel()->trigger();
        };
        QList<TLumoProductInfo> result;
        OnShown<TProductSelectFrame>(answer, [&] {
            if (days)
                TProductSelectFrame::Execute({}, result, 30, ltNet);
            else
                TProductSelectFrame::Execute({}, result, Start(), End(), ltNet);
        });
        QCOMPARE(BoxMessages(prompts), message.isEmpty() ? QStringList{} : QStringList{message});
        // A reported error must leave the list empty. The bad row is not taken in part or without
        // its dates.
        QCOMPARE(chosen, message.isEmpty() ? 1 : 0);
    }

    // Packages of other entries stay out of the sheet; the busy indicator ends.
    void exportWritesMembers() {
        const QString file = FDir.filePath(QStringLiteral("export.xlsx"));
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        QList<TLumoProductInfo> exist = PackageOne();
        // The list has four entries, but only three are written: the row of G1 itself is left out,
        // its members and the single C103 go in.
        exist << Chosen(3, 103, ptJsgz, "C103");
        QList<TLumoProductInfo> result;
        Pick(exist, result, ltNet, [](TProductSelectFrame* frame) {
            frame->actExport()->trigger();
            frame->acCancel()->trigger();
        });
        QCOMPARE(BoxMessages(prompts), QStringList{QStringLiteral("导出完成，共 3 条记录！")});
        // Each progress start must have been matched by an end, or the busy indicator would still
        // be showing.
        QCOMPARE(F.Service->ProgressDepth(), 0);
        QVERIFY(F.Service->ProgressMessages().contains(QStringLiteral("导出过程可能需要一些时间，请稍等...")));
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheet(file);
        // Rows count from 0 and row 0 is the heading, so three records end at row 3.
        QCOMPARE(sheet.LastRow(), 3);
        // Type digit plus product id, the same form the import reads: C101 is type 1, product 101,
        // hence 1101.
        QCOMPARE(sheet.Text(1, 0), QStringLiteral("1101"));
        QCOMPARE(sheet.Text(2, 0), QStringLiteral("2102"));
        QCOMPARE(sheet.Text(3, 0), QStringLiteral("3103"));
    }

    void templateDownload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("200") << 200 << QStringLiteral("下载模板文件成功！");
        QTest::newRow("404") << 404 << QStringLiteral("下载模板文件失败！");
    }
    void templateDownload() {
        QFETCH(int, status);
        QFETCH(QString, message);
        // One file per status. With a shared name the file saved in the 200 case would break the
        // check that 404 leaves none.
        const QString file = FDir.filePath(QStringLiteral("template-%1.xlsx").arg(status));
        F.Server->SetTemplate(status, "PK-template-bytes");
        TLumoPromptScript prompts;
        prompts.AddFileName(file);
        QList<TLumoProductInfo> result;
        Pick({}, result, ltNet, [](TProductSelectFrame* frame) {
            frame->acImportTemplate()->trigger();
            frame->acCancel()->trigger();
        });
        QCOMPARE(prompts.Prompts().first().FileName, file);
        QCOMPARE(BoxMessages(prompts), QStringList{message});
        QFile saved(file);
        // The server sends the same bytes with both codes. On 404 they must not end up on disk as
        // if they were a template.
        QCOMPARE(saved.exists(), status == 200);
        if (status == 200) {
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("PK-template-bytes"));
        }
    }

    // A member of two copied packages is pasted once, and the overlap is reported.
    void pasteSharedMemberOnce() {
        // C102 appears under both G1 and G2, so the copied selection holds it twice.
        QList<TLumoProductInfo> exist = PackageOne();
        exist << Chosen(11, 901, ptGroup, "G2", {}, true) << Chosen(2, 102, ptDek, "C102", "G2")
              << Chosen(3, 103, ptJsgz, "C103", "G2");
        QList<TLumoProductInfo> result;
        Pick(exist, result, ltNet, [](TProductSelectFrame* frame) {
            for (const char* package : {"G1", "G2"})
                frame->mtProductSelect()->SetBoolean(RowOf(*frame->mtProductSelect(), QString::fromLatin1(package)), 0,
                                                     true);
            // Goes through the button itself, while copyAndPaste triggers the action, so the two
            // tests cover both ways in.
            QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnCopyProducts")), Qt::LeftButton);
            frame->acCancel()->trigger();
        });
        // Created after the copying picker has closed, so only the messages of the paste are
        // compared.
        TLumoPromptScript prompts;
        QVERIFY(Pick({}, result, ltNet, [](TProductSelectFrame* frame) {
            QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnParseProducts")), Qt::LeftButton);
            // Two packages and three different products. The six copied entries shrink to five
            // because C102 is taken once.
            QCOMPARE(frame->mtProductSelect()->RecordCount(), 5);
            frame->acConfirm()->trigger();
        }));
        QCOMPARE(BoxMessages(prompts), QStringList{Overlap});
        // The shared C102 stays with G1, the first of the two packages, and G2 brings in only
        // C103.
        QCOMPARE(Codes(result), (QStringList{"G1@", "G2@", "C101@G1", "C102@G1", "C103@G2"}));
    }

    // A ticked package is copied with its members; the paste skips what the list holds.
    void copyAndPaste() {
        QList<TLumoProductInfo> exist = PackageOne();
        exist << Chosen(3, 103, ptJsgz, "C103");
        QList<TLumoProductInfo> result;
        Pick(exist, result, ltNet, [](TProductSelectFrame* frame) {
            // Only G1 is ticked. Its members are copied with it, while the unticked C103 stays
            // behind.
            frame->mtProductSelect()->SetBoolean(RowOf(*frame->mtProductSelect(), "G1"), 0, true);
            frame->actCopyProducts()->trigger();
            frame->acCancel()->trigger();
        });
        // One line per product with type, product id and name, separated by tabs. The package has
        // no line of its own, yet the paste below brings G1 back, so the paste can't be working
        // from these lines alone.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("程序\t101\t产品101\r\n定额\t102\t产品102\r\n"));
        TLumoPromptScript prompts;
        QVERIFY(Pick({Chosen(1, 101, ptApp, "C101")}, result, ltNet, [](TProductSelectFrame* frame) {
            // A pasted entry takes the count set in the receiving picker; the 4 tells it apart
            // from the copied count of 1.
            frame->edtUserCount()->setText(QStringLiteral("4"));
            frame->actParseProducts()->trigger();
            // C101 was there already, so the paste adds G1 and C102 only.
            QCOMPARE(frame->mtProductSelect()->RecordCount(), 3);
            frame->acConfirm()->trigger();
        }));
        QCOMPARE(BoxMessages(prompts), QStringList{Overlap});
        // The C101 in the list stays a single product with its own count. That differs from adding
        // the package in the picker, where addPackageOverCheckedProduct expects it to move under
        // G1.
        QCOMPARE(Codes(result), (QStringList{"C101@", "G1@", "C102@G1"}));
        QCOMPARE(result[0].UserCount, 1);
        QCOMPARE(result[2].UserCount, 4);
        QCOMPARE(result[2].TrialEndDate.Value(), End().Value());
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestProductSelectFram)
#include "tst_ProductSelectFram.moc"
