/*
 * Drives the card picker frame against a loopback HTTP server and checks the conditions it sends
 * and the cards it hands back. The server answers county requests with one county and treats other
 * requests as card queries, building the page from the requested number. Run opens the picker
 * through Execute, and a hook lets the test act on the frame while the overlay is shown. Checks on
 * requests read the server's record, where the newest card query counts. The server address must
 * be set before a picker opens, because the queries go there.
 */
#include "modules/pickers/CardSelectByOwnerFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <functional>

using json = nlohmann::ordered_json;
using platform::TDateTime;

namespace {

const QByteArray kCardsPath = "/Server/LumoWebServer.dll/data/owner/card";
const QString kCaller = QStringLiteral("card_state_id in (3,4)");

// Page n holds the cards n*10+1 .. n*10+3.
json PageOfCards(int page) {
    // Pages never share an id: page 1 gives 11, 12 and 13, page 2 gives 21, 22 and 23. An id
    // therefore tells which page a picked card came from. The null return time feeds the unset
    // case checked in selectionKeptAcrossPages.
    json rows = json::array();
    for (int id = page * 10 + 1; id <= page * 10 + 3; ++id)
        rows.push_back({{"id", id},
                        {"card_devicenum", "HX" + std::to_string(id)},
                        {"card_state_id", 3},
                        {"card_type", 1},
                        {"card_use", 2},
                        {"estimate_return_time", nullptr},
                        {"product_count", 1},
                        {"recover_data", 1},
                        {"user_id", 77},
                        {"user_name", "会话用户"}});
    return rows;
}

// Sets the box through the model with the check state role, the way a Qt view does when a box is
// clicked. An id that is not on the loaded page changes nothing.
void Check(TCardSelectByOwnerFrame* frame, int id, bool checked) {
    platform::TMemTableEh* table = frame->mtCards();
    for (int row = 0; row < table->RecordCount(); ++row)
        if (table->AsInteger(row, QStringLiteral("id")) == id)
            table->setData(table->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QList<int> CheckedIds(TCardSelectByOwnerFrame* frame) {
    QList<int> ids;
    for (int row = 0; row < frame->mtCards()->RecordCount(); ++row)
        if (frame->mtCards()->AsBoolean(row, 0))
            ids << int(frame->mtCards()->AsInteger(row, QStringLiteral("id")));
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last, so the tests share one server, host and form service.
class TestCardSelectByOwnerFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // Searches from the newest request backwards and skips other paths, since county requests can
    // be recorded too. Without a card query it gives an empty string, which compares equal to an
    // expected QString().
    QString Last(const char* key) const {
        const QList<TRecordedRequest> requests = FServer->Requests();
        for (auto r = requests.crbegin(); r != requests.crend(); ++r)
            if (r->Path == kCardsPath)
                return r->Field(key);
        return {};
    }
    int CardQueries() const {
        int n = 0;
        for (const TRecordedRequest& r : FServer->Requests())
            n += r.Path == kCardsPath;
        return n;
    }

    // The hook runs the answer while Execute is still in progress, so the answer must trigger
    // cancel or confirm for Execute to return. A failed QVERIFY inside the lambda leaves just the
    // lambda, not Run.
    bool Run(QList<TLumoCardInfo>& cards, const std::function<void(TCardSelectByOwnerFrame*)>& answer,
             bool disableUse = false, bool onlyOne = false) {
        auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
            auto* frame = qobject_cast<TCardSelectByOwnerFrame*>(overlay->Frame());
            QVERIFY(frame);
            answer(frame);
        });
        const bool confirmed =
            TCardSelectByOwnerFrame::Execute(false, 77, kCaller, cards, onlyOne, disableUse, gduPresent);
        // The hook refers to this call's locals, so it must not stay installed after Run returns.
        TModalFrame::SetShownHook(previous);
        return confirmed;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLoopbackHttpServer>();
        FServer->SetHandler([](const TRecordedRequest& request) {
            if (request.Path.endsWith("data/countyinfo"))
                return TScriptedReply::Transport(
                    {{"CountryList",
                      json::array({{{"CountryID", 4}, {"CountryName", "华'东"}, {"CountryCode", "HD"}}})}});
            const int page = request.Field("CurrentPage").toInt();
            // The total of 60 exceeds the three rows sent, so the pager has a page 2 to step to.
            return TScriptedReply::Transport(
                {{"DataSetStream", EncodeTransportText(PageOfCards(page)).toStdString()}, {"RecordCount", 60}});
        });
        TLumoSessionManager::Instance()->SetLastServer(FServer->Url(QStringLiteral("/Server/LumoWebServer.dll/")));
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 700);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    // Released in the reverse of the order of creation: the service was built on the host's raw
    // pointer, so it goes before the host.
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer.reset();
    }

    void firstPageAppliesTheCallersConditionOnly() {
        QList<TLumoCardInfo> cards;
        QVERIFY(!Run(cards, [this](TCardSelectByOwnerFrame* frame) {
            QCOMPARE(Last("CardCondition"), kCaller);
            QCOMPARE(Last("CountryCondition"), QString());
            QCOMPARE(Last("UserId"), QStringLiteral("77"));
            QCOMPARE(Last("ListAll"), QStringLiteral("false"));
            QCOMPARE(frame->cbCardState()->count(), 21);
            QCOMPARE(frame->cbCardUse()->count(), 11);
            // The entry joins code and name with a dash, HD and 华'东 giving HD-华'东. The quote stays
            // single for display, while the query doubles it.
            QCOMPARE(frame->cbCounty()->itemText(0), QStringLiteral("HD-华'东"));
            QVERIFY(frame->cbCardUse()->isEnabled());
            frame->acCancel()->trigger();
        }));
        QVERIFY(cards.isEmpty());
    }

    // While nothing is chosen, each filter list shows its hint in grey.
    void filterListsShowTheirHints() {
        QList<TLumoCardInfo> cards;
        Run(cards, [](TCardSelectByOwnerFrame* frame) {
            const QList<QPair<QComboBox*, QString>> lists = {{frame->cbCardState(), QStringLiteral("锁状态")},
                                                             {frame->cbCardUse(), QStringLiteral("锁用途")},
                                                             {frame->cbCardType(), QStringLiteral("锁类型")},
                                                             {frame->cbCounty(), QStringLiteral("归属地区")}};
            for (const auto& [combo, hint] : lists) {
                QCOMPARE(combo->currentIndex(), -1);
                QCOMPARE(combo->placeholderText(), hint);
                QCOMPARE(combo->toolTip(), hint);
            }
            frame->acCancel()->trigger();
        });
    }

    void filterBecomesEscapedConditions() {
        QList<TLumoCardInfo> cards;
        Run(cards, [this](TCardSelectByOwnerFrame* frame) {
            frame->cbCardState()->setCurrentIndex(5);
            frame->cbCardType()->setCurrentIndex(1);
            frame->cbCounty()->setCurrentIndex(0);
            frame->edtUser()->setText(QStringLiteral(" O'Neil\\ "));
            frame->edtDeviceNum()->setText(QStringLiteral("5-7"));
            frame->SetDateRange(TCardSelectByOwnerFrame::reSubmit, TDateTime::FromDate(2020, 1, 1),
                                TDateTime::FromDate(2020, 1, 31));
            QCOMPARE(frame->RangeEdit(TCardSelectByOwnerFrame::reSubmit)->text(),
                     QStringLiteral("[2020-01-01]~[2020-01-31]"));
            frame->acSearch()->trigger();
            // The terms follow the caller's condition, joined with "and"; card use was not chosen
            // and adds none. The end date 2020-01-31 is extended to 23:59:59, so cards submitted
            // during the last day still match.
            QCOMPARE(Last("CardCondition"),
                     kCaller + QStringLiteral(" and card_state_id = 5 and card_type = 1 and apply_submit_time between "
                                              "'2020-01-01' and '2020-01-31 23:59:59'"));
            QCOMPARE(Last("CountryCondition"), QStringLiteral("country_name like '%华''东%'"));
            // The blanks around the name are trimmed, the quote is doubled and the single
            // backslash becomes two; the four in the C++ literal stand for those two.
            QCOMPARE(Last("UserCondition"), QStringLiteral("user_name like '%O''Neil\\\\%'"));
            // The expected text is built by the helper, so this pins the input and the column name
            // rather than how "5-7" is expanded.
            QCOMPARE(Last("CardRangeCondition"), LumoQueryUtils::BuildNumberListCondition("5-7", "id"));
            QCOMPARE(Last("CurrentPage"), QStringLiteral("1"));

            frame->acClear()->trigger();
            QCOMPARE(frame->RangeEdit(TCardSelectByOwnerFrame::reSubmit)->placeholderText(),
                     QStringLiteral("提交时间"));
            QVERIFY(frame->RangeEdit(TCardSelectByOwnerFrame::reSubmit)->text().isEmpty());
            frame->acSearch()->trigger();
            QCOMPARE(Last("CardCondition"), kCaller);
            QCOMPARE(Last("UserCondition"), QString());
            frame->acCancel()->trigger();
        });
    }

    void fixedCardUseAddsNoCondition() {
        QList<TLumoCardInfo> cards;
        Run(
            cards,
            [this](TCardSelectByOwnerFrame* frame) {
                QVERIFY(!frame->cbCardUse()->isEnabled());
                // The list holds the fixed use as its current entry, yet the condition sent stays
                // the caller's own: the disabled list is shown but not turned into a term.
                QCOMPARE(frame->cbCardUse()->currentData().toInt(), int(gduPresent));
                frame->acSearch()->trigger();
                QCOMPARE(Last("CardCondition"), kCaller);
                frame->acCancel()->trigger();
            },
            true);
    }

    void invalidDeviceNumbersAreRefused() {
        QList<TLumoCardInfo> cards;
        Run(cards, [this](TCardSelectByOwnerFrame* frame) {
            const int before = CardQueries();
            frame->edtDeviceNum()->setText(QStringLiteral("abc"));
            // The prompt script has to exist before the search is triggered, so that it can record
            // the message box.
            TLumoPromptScript prompts;
            frame->acSearch()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("无效的输入！")});
            QCOMPARE(prompts.Prompts().value(0).Kind, pkMessageBox);
            // The record may hold queries from the opening and from earlier tests, so an unchanged
            // count is what shows that no request went out.
            QCOMPARE(CardQueries(), before);
            frame->acCancel()->trigger();
        });
    }

    void selectionKeptAcrossPages() {
        // The list starts with one default card, so a size of 2 at the end also proves that
        // confirming replaces the list rather than adding to it.
        QList<TLumoCardInfo> cards{TLumoCardInfo{}};
        const bool confirmed = Run(cards, [](TCardSelectByOwnerFrame* frame) {
            Check(frame, 12, true);
            Check(frame, 13, true);
            // A card ticked and then cleared must drop out of the kept selection; 13 is missing
            // from the result below.
            Check(frame, 13, false);
            frame->PageFrame()->acNextPage()->trigger();
            Check(frame, 22, true);
            frame->PageFrame()->acPrevious()->trigger();
            // Page 1 shows 12 ticked again though page 2 was loaded in between. Card 22 is kept as
            // well but lies on the other page.
            QCOMPARE(CheckedIds(frame), QList<int>{12});
            frame->acConfirm()->trigger();
        });
        QVERIFY(confirmed);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].CardId, 12);
        QCOMPARE(cards[1].CardId, 22);
        QCOMPARE(cards[0].DeviceNum, QStringLiteral("HX12"));
        QCOMPARE(cards[0].ReturnTime.Value(), 43830.99999); // unset return time
        QVERIFY(cards[0].UseRecoverTable);
        QCOMPARE(cards[0].DeviceUse, gduPresent);
    }

    void singleSelection() {
        QList<TLumoCardInfo> cards;
        QVERIFY(Run(
            cards,
            [](TCardSelectByOwnerFrame* frame) {
                QCOMPARE(frame->mtCards()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("选中"));
                Check(frame, 11, true);
                Check(frame, 12, true); // the earlier choice is unchecked on the page
                QCOMPARE(CheckedIds(frame), QList<int>{12});
                frame->acConfirm()->trigger();
            },
            false, true));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].CardId, 12);
    }

    // The list is for ticking: a double-click or F2 on a card's state, type or number opens no
    // editor (it would offer the stored code, not the name), and the picked card keeps its values.
    void cellsAreNotEdited_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("state") << "card_state_id";
        QTest::newRow("type") << "card_type";
        QTest::newRow("number") << "card_devicenum";
    }
    void cellsAreNotEdited() {
        QFETCH(QString, field);
        QList<TLumoCardInfo> cards;
        QVERIFY(Run(cards, [&](TCardSelectByOwnerFrame* frame) {
            QWidget* window = frame->window();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTableView* grid = frame->dgCards();
            const QModelIndex cell = grid->model()->index(0, frame->mtCards()->FieldByName(field));
            const QString shown = cell.data().toString();
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QTest::keyClick(grid, Qt::Key_F2);
            // If an editor does open, this replaces its text with 9 and commits it, so the value
            // checks after the confirm would show the change too.
            if (QWidget* editor = grid->indexWidget(cell)) {
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(editor, QStringLiteral("9"));
                QTest::keyClick(editor, Qt::Key_Return);
            }
            QVERIFY(!grid->indexWidget(cell));
            QCOMPARE(cell.data().toString(), shown);
            Check(frame, 11, true);
            frame->acConfirm()->trigger();
        }));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(int(cards[0].CardState), 3);
        QCOMPARE(int(cards[0].DeviceType), 1);
        QCOMPARE(cards[0].DeviceNum, QStringLiteral("HX11"));
    }

    void cancelLeavesTheCallersList() {
        QList<TLumoCardInfo> cards{TLumoCardInfo{}};
        // The id 99 marks the caller's own entry, which must survive a cancel even though card 12
        // was ticked meanwhile.
        cards[0].CardId = 99;
        QVERIFY(!Run(cards, [](TCardSelectByOwnerFrame* frame) {
            Check(frame, 12, true);
            frame->acCancel()->trigger();
        }));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].CardId, 99);
    }
};

QTEST_MAIN(TestCardSelectByOwnerFram)
#include "tst_CardSelectByOwnerFram.moc"
