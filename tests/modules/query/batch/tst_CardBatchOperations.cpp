/*
 * Tests the batch hand-over of cards and the batch change from an imported list against a loopback
 * server whose replies the tests set. The server, the recording opener and the temporary folder
 * last for the whole run, while init() opens a fresh query frame for each test and cleanup()
 * deletes it. A test sets the replies and the frame's choices, scripts the answers to the prompts,
 * and only then starts the action. It then compares the messages shown, the request bodies the
 * server recorded, the error workbook and the progress indicator, which has to be back at depth 0.
 */
#include "../QueryFrameServer.h"
#include "core/office/LumoExcelImport.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/HandCardFram.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/batch/CardBatchFramesRegistration.h"
#include "modules/query/batch/CardBatchOperations.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

using json = nlohmann::ordered_json;

namespace {

// These paths are built during static initialisation. That works across source files because the
// base they use is a constant pointer to a literal, which is ready before any dynamic
// initialisation runs.
const QByteArray CardPath = TQueryFrameServer::OlderPath("data/owner/card");
const QByteArray CheckPath = TQueryFrameServer::OlderPath("data/devicecheck");
const QByteArray ChangePath = TQueryFrameServer::OlderPath("data/batchchangecardinfo");
constexpr int kUser = 77;
const QString Confirm = QStringLiteral("只有部分状态的锁才能交接，系统将忽略其他状态的锁交接。是否继续？");
const QString TooMany = QStringLiteral("当前锁记录太多，处理速度可能较慢，是否继续？");

// Enumerations travel as their ordinals and the time as text. The hand-over test expects each of
// these values back in typed form in TLumoCardInfo.
json CardRow(int AId, const char* ANum, TLumoDeviceStateType AState) {
    return {{"id", AId},
            {"card_devicenum", ANum},
            {"card_state_id", int(AState)},
            {"card_use", int(gduTrial)},
            {"card_type", int(gdtNet)},
            {"country_name", "华东"},
            {"product_count", 2},
            {"estimate_return_time", "2026-03-04 05:06:07"}};
}

// Both lists are present even when empty, and starting from json::array() makes an empty one
// travel as [] and not as null. CheckReply({12}, ...) yields one card with CardID 12 and DeviceNum
// "12".
json CheckReply(const QList<int>& AFound, const json& AResults) {
    json cards = json::array();
    for (const int id : AFound)
        cards.push_back({{"CardID", id}, {"DeviceNum", std::to_string(id)}});
    return {{"CardList", cards}, {"DataCheckResults", AResults}};
}

// The message text decides what the tag means. With this text the tag is a refused number that
// goes to the error sheet, even if it is a plain "7"; with another text the tag is read as a card
// id.
json Refused(const char* ATag) { return {{"ErrorMessage", "锁号问题"}, {"Tag", ATag}}; }

} // namespace

// Needed to use json as a column of the test tables. The macro specialises a Qt template, so it
// has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(json)

class TestCardBatchOperations : public QObject {
    Q_OBJECT
    std::unique_ptr<TQueryFrameServer> FServer;
    // Points to the frame of the running test. Open() overwrites it without deleting the old
    // frame, so a test that opens a second one must delete the first itself.
    TCardQueryFrame* FFrame = nullptr;
    TCardBatchOperations* FOps = nullptr;
    // Empty means that the opener was never called, which differs from a call with an empty list.
    std::optional<QList<TLumoCardInfo>> FOpened;
    QTemporaryDir FDir;

    // Writes the cells to a workbook in the temporary folder and returns its full path, ready to
    // be scripted as the chosen file.
    QString Sheet(const QString& AName, const QStringList& ACells) {
        const QString file = FDir.filePath(AName);
        // The error sheet writer gives the same layout as an import list: a heading, then column A.
        TLumoExcelImport::WriteErrorDeviceNums(file, ACells);
        return file;
    }
    // The roles are set before the frame is created, because they decide which buttons it offers.
    // A failing QVERIFY in here leaves only this helper, not the test that called it.
    void Open(TLumoUserRoleTypeSet ARoles = {urAdmin}) {
        TLumoSessionManager::Instance()->SetUserRoleTypes(ARoles);
        FFrame = CreateFrame<TCardQueryFrame>(FServer->Host());
        FFrame->UpdateUI();
        FOps = TCardBatchOperations::Of(*FFrame);
        QVERIFY(FOps);
    }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        // The server comes first: its constructor points the session at the loopback address,
        // which the frames opened later rely on.
        FServer = std::make_unique<TQueryFrameServer>();
        TLumoSessionManager::Instance()->SetUserId(kUser);
        // The second region has id 9 while its index in the box is 1, so a change that sent the
        // index in place of the id would be noticed.
        FServer->AnswerTransport(TQueryFrameServer::OlderPath("data/countyinfo"),
                                 {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}},
                                                               {{"CountryID", 9}, {"CountryName", "海外"}}})}});
        RegisterCardBatchFrames();
        // Records the cards instead of opening an application. The opener is static and captures
        // this, so cleanupTestCase() has to take it out again.
        TCardBatchOperations::SetHandCardsOpener([this](const QList<TLumoCardInfo>& cards) { FOpened = cards; });
    }
    void init() {
        FServer->ClearRequests();
        FOpened.reset();
        // The third row repeats card 12, so that a hand-over which fails to drop duplicates would
        // give three cards and not two.
        FServer->AnswerTransport(
            CardPath,
            {{"DataSetStream", TableText(json::array({CardRow(12, "HX12", dstUse), CardRow(13, "HX13", dstSale),
                                                      CardRow(12, "HX12", dstUse)}))},
             {"RecordCount", 3}});
        Open();
    }
    void cleanup() { delete FFrame; }
    void cleanupTestCase() {
        // An empty function puts the default opener back, so nothing static still refers to this
        // object when the server goes.
        TCardBatchOperations::SetHandCardsOpener({});
        TCardQueryFrame::SetFrameExtension({});
        FServer.reset();
    }

    void buttonsDriveTheActionsForTheRolesTheFrameAllows() {
        QCOMPARE(FFrame->btnHand()->defaultAction(), FOps->acHand());
        QCOMPARE(FFrame->btnBatchChangeCardInfo()->defaultAction(), FOps->acBatchChangeCardInfo());
        QCOMPARE(FOps->acHand()->objectName(), QStringLiteral("acHand"));
        // cleanup() deletes only the frame that FFrame points to at the end, so the first one has
        // to go before Open() replaces it.
        delete FFrame;
        Open({urBranchUser}); // may hand over, may not change cards
        // isHidden() reports an explicit hide even while the host is not on screen; isVisible()
        // would then be false for both buttons and prove nothing.
        QVERIFY(!FFrame->btnHand()->isHidden());
        QVERIFY(FFrame->btnBatchChangeCardInfo()->isHidden());
    }

    // The rows lie on both sides of the limit: 200 records raise only the partial-state question,
    // 201 raise the one about the number of records before it.
    void handOverAsks_data() {
        QTest::addColumn<int>("state"); // -1: none chosen
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("gathers");
        // This state cannot be handed over, so a single notice ends the action before any question
        // or request.
        QTest::newRow("state that may not be handed over")
            << int(dstInit) << 5 << QList<int>{} << QStringList{"当前搜索条件不存在可交接状态的锁！"} << false;
        QTest::newRow("200 cards: one question") << -1 << 200 << QList<int>{IDYES} << QStringList{Confirm} << true;
        // Choosing a state that may be handed over does not suppress the partial-state question;
        // both have to be answered Yes.
        QTest::newRow("201 cards: two questions")
            << int(dstStopUse) << 201 << QList<int>{IDYES, IDYES} << QStringList{TooMany, Confirm} << true;
        // A No to the first question ends the action, so the second one must not appear among the
        // messages.
        QTest::newRow("201 cards, first answered No") << -1 << 201 << QList<int>{IDNO} << QStringList{TooMany} << false;
        QTest::newRow("partial-state warning answered No")
            << -1 << 3 << QList<int>{IDNO} << QStringList{Confirm} << false;
    }
    void handOverAsks() {
        QFETCH(int, state);
        QFETCH(int, recordCount);
        QFETCH(QList<int>, answers);
        QFETCH(bool, gathers);
        // An index of -1 clears the choice in the box, which stands for "any state" in the filter.
        FFrame->cbCardState()->setCurrentIndex(state);
        // The count is set straight on the pager, so the limit can be tested without 201 rows; the
        // server still answers with the three rows from init().
        FFrame->PageFrame()->SetRecordCount(recordCount);
        // Cleared after the choices are made, so that the count below covers only what the trigger
        // sends.
        FServer->ClearRequests();
        TLumoPromptScript prompts(answers, IDNO);
        FOps->acHand()->trigger();
        QTEST(prompts.Messages(), "messages");
        QCOMPARE(FServer->Count(CardPath), gathers ? 1 : 0);
        QCOMPARE(FOpened.has_value(), gathers);
    }

    // Without a chosen state the condition lists the states that allow a hand-over; with one
    // chosen, that state alone replaces the list, as in "card_state_id = 5".
    void handOverGathersEveryCardOfTheFilterOnce_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("cardCondition");
        QTest::newRow("no state: the hand-over states")
            << -1 << "card_use = 1 and card_state_id in (3, 4, 5, 10, 13, 16, 18, 19)";
        QTest::newRow("a hand-over state: that state") << int(dstSale) << "card_use = 1 and card_state_id = 5";
    }
    void handOverGathersEveryCardOfTheFilterOnce() {
        QFETCH(int, state);
        FFrame->cbCardState()->setCurrentIndex(state);
        // The use is picked by its data value and not by its position, which gives "card_use = 1"
        // in both rows.
        FFrame->cbCardUse()->setCurrentIndex(FFrame->cbCardUse()->findData(1));
        FServer->ClearRequests();
        TLumoPromptScript prompts({IDYES});
        FOps->acHand()->trigger();
        const json body = FServer->LastBody(CardPath);
        QTEST(QString::fromStdString(body["CardCondition"].get<std::string>()), "cardCondition");
        QCOMPARE(body["UserId"].get<int>(), kUser);
        QCOMPARE(body["ListAll"].get<bool>(), false);
        QCOMPARE(body["UseRecoverTable"].get<bool>(), false);
        // Page -1 with the largest int as page size asks for all matching cards in one request,
        // whatever page the frame shows.
        QCOMPARE(body["CurrentPage"].get<int>(), -1);
        QCOMPARE(body["RecordCountPerPage"].get<int>(), 2147483647);
        QVERIFY(FOpened.has_value());
        // The reply holds cards 12, 13 and 12 again. The repeated one is dropped and the order of
        // first appearance stays, so 12 is at 0 and 13 at 1.
        QCOMPARE(FOpened->size(), 2);
        const TLumoCardInfo& first = FOpened->at(0);
        QCOMPARE(first.CardId, 12);
        QCOMPARE(first.DeviceNum, QStringLiteral("HX12"));
        QCOMPARE(first.CardState, dstUse);
        QCOMPARE(first.DeviceUse, gduTrial);
        QCOMPARE(first.DeviceType, gdtNet);
        QCOMPARE(first.CountryName, QStringLiteral("华东"));
        QCOMPARE(first.ProductCount, 2);
        QCOMPARE(first.ReturnTime.ToWireText(), QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(FOpened->at(1).CardId, 13);
        // The operations object keeps the gathered list as well, apart from passing it to the
        // opener.
        QCOMPARE(FOps->HandCards().size(), 2);
        QCOMPARE(FServer->Service()->ProgressMessages().last(), QStringLiteral("正在批量交接"));
        // Depth 0 means that each start of the indicator was matched by an end, and the action can
        // be used again.
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QVERIFY(FOps->acHand()->isEnabled());
    }

    void failedGatheringOpensNothing() {
        FServer->Answer(CardPath, 500, "down");
        TLumoPromptScript prompts({IDYES});
        // Hand() is called directly because Qt does not support exceptions passing through signal
        // and slot delivery, which trigger() would involve.
        QVERIFY_THROWS_EXCEPTION(platform::Exception, FOps->Hand());
        QVERIFY(!FOpened.has_value());
        // The failed request must still end the indicator and enable the action again, or the user
        // could not retry.
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        QVERIFY(FOps->acHand()->isEnabled());
    }

    void defaultOpenerShowsTheBatchHandCardApplication() {
        TCardBatchOperations::SetHandCardsOpener({});
        TLumoCardInfo card;
        card.CardId = 12;
        card.DeviceNum = QStringLiteral("HX12");
        // The service is shared by the whole run and its list of requests grows, so the test
        // compares against the count before the call.
        const int before = int(FServer->Service()->DetailRequests().size());
        try {
            TCardBatchOperations::OpenHandCards({card});
        } catch (...) {
            // The application frame may ask the server for more than this fixture answers; the
            // request for the tab is what this test is about.
        }
        // The recording opener is installed only once per run, so it has to be restored for later
        // tests. It happens before the first check, because a failing QCOMPARE returns at once and
        // would skip it.
        TCardBatchOperations::SetHandCardsOpener([this](const QList<TLumoCardInfo>& cards) { FOpened = cards; });
        QCOMPARE(int(FServer->Service()->DetailRequests().size()), before + 1);
        const auto& request = FServer->Service()->DetailRequests().last();
        QCOMPARE(request.Title, GetApplyTypeName(atHandleApply, 0));
        // The class of the requested tab is compared first; IsBatchHand() below then shows that
        // the frame was set up for several cards.
        QVERIFY(request.FrameClass == TBaseFrameClass::Of<THandCardFrame>());
        auto* frame = qobject_cast<THandCardFrame*>(request.Frame.data());
        QVERIFY(frame);
        QVERIFY(frame->IsBatchHand());
    }

    // The ending is recognised in either case and written in lower case. Only the one at the end
    // of the path is replaced: "/d/a.xlsx.d/cards.xlsx" keeps its folder name and just the file
    // name gets the suffix.
    void errorSheetName_data() {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("errors");
        QTest::newRow("upper-case ending") << "/d/cards.XLSX"
                                           << "/d/cards错误锁号.xlsx";
        QTest::newRow("folder named like a workbook") << "/d/a.xlsx.d/cards.xlsx"
                                                      << "/d/a.xlsx.d/cards错误锁号.xlsx";
    }
    void errorSheetName() {
        QFETCH(QString, import);
        QTEST(TCardBatchOperations::ErrorSheetFileName(import), "errors");
    }

    void batchChangeRefusesBeforeTheServer_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reads"); // the file is read under the busy indicator
        // The workbook itself is fine here; the refusal comes from having chosen neither a region
        // nor a state, and the file is not read.
        QTest::newRow("nothing chosen") << false << "a.xlsx" << QStringList{"HX12"}
                                        << "请先选择预改成的归属地区或锁状态" << false;
        QTest::newRow("not a workbook name")
            << true << "a.txt" << QStringList{"HX12"} << "文件格式无效，请导入后缀为.xlsx的文件！" << false;
        // One number with too many digits stops the whole import, although HX12 next to it is
        // valid.
        QTest::newRow("eleven digits") << true << "b.xlsx" << QStringList{"HX12", "12345678901"}
                                       << "导入的锁号数字位数不能超过9位，请修改后重新导入" << true;
        // The writer puts its own heading above this cell, and a cell with the heading word is not
        // counted either, so the import holds 0 numbers.
        QTest::newRow("only headings") << true << "c.xlsx" << QStringList{"锁号"}
                                       << "导入的Excel中锁号数量为0，请修改Excel后再重新导入" << true;
    }
    void batchChangeRefusesBeforeTheServer() {
        QFETCH(bool, choose);
        QFETCH(QString, file);
        QFETCH(QStringList, cells);
        QFETCH(bool, reads);
        if (choose)
            FFrame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
        TLumoPromptScript prompts;
        prompts.AddFileName(Sheet(file, cells));
        // Calls are counted as a difference, because the service has already counted those of
        // earlier tests.
        const int progress = FServer->Service()->ProgressCalls();
        FOps->acBatchChangeCardInfo()->trigger();
        // Only the last message matters: the rows stop at different points, some before and some
        // after the file is read.
        QTEST(prompts.Messages().last(), "message");
        QCOMPARE(FServer->Count(CheckPath), 0);
        QCOMPARE(FServer->Service()->ProgressCalls() - progress, reads ? 1 : 0);
        if (reads)
            QCOMPARE(FServer->Service()->ProgressMessages().last(), QStringLiteral("正在读取文件，请稍等..."));
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
    }

    void batchChange_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<json>("check");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("cardIds"); // empty: no change sent
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("errorSheet"); // empty: none written
        // This result carries a state message, not a number problem, so its tag 31 is taken as a
        // card id and joins the found cards: "12,13,31" with 0 errors.
        const json found = json::array({{{"ErrorMessage", "状态不符"}, {"Tag", "31"}}});
        QTest::newRow("all found") << "all.xlsx" << CheckReply({12, 13}, found) << QList<int>{IDYES} << true
                                   << "12,13,31"
                                   << QStringList{"请确认是否要修改锁信息", "批量修改锁信息成功，共有0条锁号错误"}
                                   << QStringList{};
        // The upper-case ending also checks that the import is accepted and that its error sheet
        // gets the expected name.
        QTest::newRow("some refused") << "cards.XLSX" << CheckReply({12}, json::array({Refused("HX99")}))
                                      << QList<int>{IDYES} << true << "12"
                                      << QStringList{"请确认是否要修改锁信息", "批量修改锁信息成功，共有1条锁号错误"}
                                      << QStringList{"HX99"};
        // With no card left to change there is no confirmation and no change request, but the
        // refused numbers are still written out.
        QTest::newRow("all refused") << "none.xlsx" << CheckReply({}, json::array({Refused("HX98"), Refused("7")}))
                                     << QList<int>{} << true << QString() << QStringList{"无法修改，2条锁号错误"}
                                     << QStringList{"HX98", "7"};
        // HX99 was refused by the check, yet no error sheet is expected, because the change itself
        // failed.
        QTest::newRow("server refuses the change")
            << "fail.xlsx" << CheckReply({12}, json::array({Refused("HX99")})) << QList<int>{IDYES} << false << "12"
            << QStringList{"请确认是否要修改锁信息", "修改锁信息失败"} << QStringList{};
        // A No after the check leaves the cards as they are, so neither a change request nor an
        // error sheet follows.
        QTest::newRow("confirmation answered No")
            << "no.xlsx" << CheckReply({12}, json::array()) << QList<int>{IDNO} << true << QString()
            << QStringList{"请确认是否要修改锁信息"} << QStringList{};
    }
    void batchChange() {
        QFETCH(QString, file);
        QFETCH(json, check);
        QFETCH(QList<int>, answers);
        QFETCH(bool, result);
        QFETCH(QString, cardIds);
        QFETCH(QStringList, errorSheet);
        FServer->AnswerTransport(CheckPath, check);
        FServer->AnswerTransport(
            ChangePath,
            {{"Result", result}, {"UpdateCardsCountrySuccess", result}, {"UpdateCardsStateSuccess", result}});
        // Only the region is chosen. The state box stays untouched, which is why the body below
        // must carry BatchChangeState false and CardState 0.
        FFrame->cbBatchChangeCardCountry()->setCurrentIndex(1);
        const QString import = Sheet(file, {"HX12", "123-456"});
        const QString errors = TCardBatchOperations::ErrorSheetFileName(import);
        // Removes a sheet left by an earlier run under this name, so that the existence check at
        // the end speaks for this run alone.
        QFile::remove(errors);
        // The dialog takes its answer from the same queue as the questions: {IDYES} becomes {IDOK,
        // IDYES}.
        answers.prepend(IDOK); // the open-file dialog
        TLumoPromptScript prompts(answers, IDNO);
        prompts.AddFileName(import);
        // Remembers how many messages the shared service already holds, so the comparison below
        // starts with the first one of this action.
        const qsizetype progress = FServer->Service()->ProgressMessages().size();
        FOps->acBatchChangeCardInfo()->trigger();

        // The read is under the indicator too, before the check: a large sheet takes a while.
        QCOMPARE(FServer->Service()->ProgressMessages().mid(progress, 2),
                 QStringList({"正在读取文件，请稍等...", "检查锁状态可能需要一些时间，请稍等..."}));
        QCOMPARE(prompts.Prompts().first().Kind, pkOpenFile);
        // The first entry is the file dialog, as the check above shows, so the messages proper
        // start at the second.
        QTEST(prompts.Messages().mid(1), "messages");
        QCOMPARE(FOps->ImportExcelFileName(), import);
        const json checkBody = FServer->LastBody(CheckPath);
        QCOMPARE(checkBody["UserId"].get<int>(), kUser);
        QCOMPARE(checkBody["UseRecoverTable"].get<bool>(), false);
        // The expected value for "123-456" comes from the same parser the product uses, so the
        // test does not fix how a dashed number is turned into a counter.
        TLumoDeviceNumRec dashed;
        QVERIFY(ParseDeviceNum(QStringLiteral("123-456"), dashed));
        // Numbers are sent without their letters and each one, the last included, ends in a line
        // break: "HX12" goes out as "12\r\n".
        QCOMPARE(QString::fromStdString(checkBody["DeviceNums"].get<std::string>()),
                 QStringLiteral("12\r\n%1\r\n").arg(dashed.Counter));
        // Only the number of line breaks in the state list is compared, not which states it names.
        QCOMPARE(QString::fromStdString(checkBody["LimitStateSet"].get<std::string>()).count(QStringLiteral("\r\n")),
                 21);
        if (cardIds.isEmpty()) {
            QCOMPARE(FServer->Count(ChangePath), 0);
        } else {
            const json body = FServer->LastBody(ChangePath);
            QCOMPARE(QString::fromStdString(body["CardIds"].get<std::string>()), cardIds);
            // Index 1 in the region box has to arrive as the id 9 that the server gave for it.
            QCOMPARE(body["CountryId"].get<int>(), 9);
            QCOMPARE(body["BatchChangeCountry"].get<bool>(), true);
            QCOMPARE(body["BatchChangeState"].get<bool>(), false);
            QCOMPARE(body["CardState"].get<int>(), 0);
            QCOMPARE(body["UserId"].get<int>(), kUser);
        }
        // Checks both directions: a sheet has to exist when numbers were refused and must not
        // exist otherwise.
        QCOMPARE(QFile::exists(errors), !errorSheet.isEmpty());
        if (!errorSheet.isEmpty())
            QCOMPARE(TLumoExcelImport::ReadDeviceNumTexts(errors), errorSheet);
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
    }

    // Texts that are no card numbers are refused as typed, never checked as some other number.
    void batchChangeRefusesTextsThatAreNoCardNumbers_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("checked"); // empty: no check sent
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("errorSheet");
        // "ABC123" must not be checked as 123. "12-34" is refused too, although the dashed
        // "123-456" of the test above is a valid number.
        const QStringList bad{"ABC123", "XYZ", "12-34"};
        // One readable number is enough to go on: 12 is checked and changed, while the three
        // others count as errors and are written out as typed.
        QTest::newRow("some unreadable") << (QStringList{"HX12"} + bad) << "12\r\n"
                                         << QStringList{"请确认是否要修改锁信息", "批量修改锁信息成功，共有3条锁号错误"}
                                         << bad;
        QTest::newRow("all unreadable") << bad << QString() << QStringList{"无法修改，3条锁号错误"} << bad;
        // As a sheet writes them: "_x0000_ZA4_x000D_" reads as a NUL, "ZA4" and a CR.
        const QStringList controls{QString(QChar(0)) + "ZA4\r",
                                   "A\x01"
                                   "B",
                                   "_x0041_"};
        // The texts must survive being written, read, refused and written again. "_x0041_" in
        // particular looks like a sheet escape and must come back as those seven characters, not
        // as "A".
        QTest::newRow("control characters")
            << controls << QString() << QStringList{"无法修改，3条锁号错误"} << controls;
    }
    void batchChangeRefusesTextsThatAreNoCardNumbers() {
        QFETCH(QStringList, cells);
        QFETCH(QString, checked);
        QFETCH(QStringList, errorSheet);
        FServer->AnswerTransport(CheckPath, CheckReply({12}, json::array()));
        FServer->AnswerTransport(
            ChangePath, {{"Result", true}, {"UpdateCardsCountrySuccess", true}, {"UpdateCardsStateSuccess", true}});
        FFrame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
        // The name depends on the number of cells, so the two rows with three cells share
        // "bad3.xlsx". Removing the error sheet below keeps the first from satisfying the second.
        const QString import = Sheet(QStringLiteral("bad%1.xlsx").arg(cells.size()), cells);
        const QString errors = TCardBatchOperations::ErrorSheetFileName(import);
        QFile::remove(errors);
        TLumoPromptScript prompts({IDOK, IDYES}, IDNO);
        prompts.AddFileName(import);
        // Clicking the button, where other tests trigger the action, also covers the link between
        // the two.
        QTest::mouseClick(FFrame->btnBatchChangeCardInfo(), Qt::LeftButton);

        QTEST(prompts.Messages().mid(1), "messages");
        if (checked.isEmpty()) {
            // With nothing readable the server is not asked at all, neither for a check nor for a
            // change.
            QCOMPARE(FServer->Count(CheckPath), 0);
            QCOMPARE(FServer->Count(ChangePath), 0);
        } else {
            QCOMPARE(QString::fromStdString(FServer->LastBody(CheckPath)["DeviceNums"].get<std::string>()), checked);
            QCOMPARE(QString::fromStdString(FServer->LastBody(ChangePath)["CardIds"].get<std::string>()),
                     QStringLiteral("12"));
        }
        QCOMPARE(TLumoExcelImport::ReadDeviceNumTexts(errors), errorSheet);
    }

    void stateOnlyChangeSendsTheStateOrdinal() {
        FServer->AnswerTransport(CheckPath, CheckReply({12}, json::array()));
        // The reply leaves out the region flag, which does not matter because no region change was
        // requested.
        FServer->AnswerTransport(ChangePath, {{"Result", true}, {"UpdateCardsStateSuccess", true}});
        FFrame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
        TLumoPromptScript prompts({IDOK, IDYES});
        prompts.AddFileName(Sheet(QStringLiteral("state.xlsx"), {"HX12"}));
        FOps->BatchChangeCardInfo();
        const json body = FServer->LastBody(ChangePath);
        QCOMPARE(body["CardState"].get<int>(), int(dstStopUse));
        QCOMPARE(body["BatchChangeState"].get<bool>(), true);
        QCOMPARE(body["BatchChangeCountry"].get<bool>(), false);
        // The region was not chosen, so its id goes out as 0 beside the false flag.
        QCOMPARE(body["CountryId"].get<int>(), 0);
    }

    // The outcome of a change is its "Result": a server that answers it alone has changed the
    // cards; a flag it does send false for a change that was asked for is a failure.
    void changeOutcomeFollowsTheFlagsTheServerSends_data() {
        QTest::addColumn<json>("reply");
        QTest::addColumn<bool>("changeState"); // else the region
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("批量修改锁信息成功，共有0条锁号错误");
        const QString failed = QStringLiteral("修改锁信息失败");
        QTest::newRow("Result alone, region") << json{{"Result", true}} << false << done;
        QTest::newRow("Result alone, state") << json{{"Result", true}} << true << done;
        QTest::newRow("region flag false")
            << json{{"Result", true}, {"UpdateCardsCountrySuccess", false}} << false << failed;
        QTest::newRow("state flag false")
            << json{{"Result", true}, {"UpdateCardsStateSuccess", false}} << true << failed;
        // The state flag is false, but only the region was to be changed, so the flag is ignored
        // and the change counts as done.
        QTest::newRow("flag false for a change not asked for")
            << json{{"Result", true}, {"UpdateCardsStateSuccess", false}} << false << done;
        QTest::newRow("Result false alone") << json{{"Result", false}} << true << failed;
    }
    void changeOutcomeFollowsTheFlagsTheServerSends() {
        QFETCH(json, reply);
        QFETCH(bool, changeState);
        QFETCH(QString, message);
        FServer->AnswerTransport(CheckPath, CheckReply({12}, json::array()));
        FServer->AnswerTransport(ChangePath, reply);
        // Exactly one of the two changes is requested, so each row can tell the flag that counts
        // from the one that does not.
        if (changeState)
            FFrame->cbBatchChangeCardState()->setCurrentIndex(int(dstStopUse));
        else
            FFrame->cbBatchChangeCardCountry()->setCurrentIndex(1);
        const QString import = Sheet(QStringLiteral("outcome.xlsx"), {"HX12"});
        TLumoPromptScript prompts({IDOK, IDYES}, IDNO);
        prompts.AddFileName(import);
        QTest::mouseClick(FFrame->btnBatchChangeCardInfo(), Qt::LeftButton);
        QCOMPARE(FServer->Count(ChangePath), 1);
        QCOMPARE(prompts.Messages().mid(1), (QStringList{QStringLiteral("请确认是否要修改锁信息"), message}));
        // HX12 passed the check, so no error sheet may appear, whether the change succeeds or
        // fails.
        QVERIFY(!QFile::exists(TCardBatchOperations::ErrorSheetFileName(import)));
    }

    void failuresReachTheCallerWithTheIndicatorEnded_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("unreadable workbook") << true;
        QTest::newRow("check result whose tag is not a number") << false;
    }
    void failuresReachTheCallerWithTheIndicatorEnded() {
        QFETCH(bool, unreadable);
        // Something has to be chosen, or the action would stop with a message before it reads the
        // file and neither failure would occur.
        FFrame->cbBatchChangeCardState()->setCurrentIndex(1);
        QString file = FDir.filePath(QStringLiteral("broken.xlsx"));
        if (unreadable) {
            // The block closes the file before the import opens it, so the text is on disk by
            // then.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a workbook");
        } else {
            file = Sheet(QStringLiteral("tag.xlsx"), {"HX12"});
            // The message is not the one for a bad number, so the tag is read as a card id, and
            // "A1" cannot be converted.
            FServer->AnswerTransport(CheckPath, CheckReply({}, json::array({{{"ErrorMessage", "x"}, {"Tag", "A1"}}})));
        }
        TLumoPromptScript prompts({IDOK, IDYES});
        prompts.AddFileName(file);
        const int progress = FServer->Service()->ProgressCalls();
        try {
            // Called directly so that the exception reaches the catch below without crossing Qt's
            // signal delivery.
            FOps->BatchChangeCardInfo();
            QFAIL("no failure");
        } catch (const ELumoException& e) {
            if (unreadable)
                QCOMPARE(e.Message(), QStringLiteral("文件内容不正确，请检查"));
        }
        QCOMPARE(FServer->Service()->ProgressDepth(), 0);
        // The unreadable workbook fails during the read, after one call of the indicator. The bad
        // tag fails after the read and the check, so there are two.
        QCOMPARE(FServer->Service()->ProgressCalls() - progress, unreadable ? 1 : 2);
        QCOMPARE(FServer->Count(ChangePath), 0);
    }
};

QTEST_MAIN(TestCardBatchOperations)
#include "tst_CardBatchOperations.moc"
