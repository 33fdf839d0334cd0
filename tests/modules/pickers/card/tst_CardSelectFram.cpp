/*
 * Drives the card picker and the read-only card view through real modal overlays, with a loopback
 * server answering regions and pages of scripted cards. A test hands RunFrame, mostly by way of
 * Pick, a modal call and an answer callback; the callback checks the shown frame and then triggers
 * the action that closes it. Server, host widget and form service are built once and shared, while
 * the request log is emptied before each test so that request counts start at zero. Scripted
 * server answers outlive the test that sets them, so the order of the tests matters.
 */
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "modules/pickers/card/CardDataViewFram.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <functional>

using nlohmann::ordered_json;

namespace {

// The two paths below are built from this value, and globals in one source file are initialised
// from top to bottom, so it has to stay first.
const QByteArray kBase = "/Server/LumoWebServer.dll/";
const QByteArray kCardPath = kBase + "data/card";
const QByteArray kCountyPath = kBase + "data/countyinfo";
// Sent as RecordCount with every card page. It is deliberately unlike the three rows a page
// carries, so a count taken from the loaded rows would show up in the hint text.
constexpr int kTotal = 45;

// Three stock cards per page: ids page*100+0..2, device numbers "AB<id>".
QByteArray CardRows(int page) {
    // The id tells which page a row came from: row 1 of page 1 is card 101 with number AB101, row
    // 1 of page 2 is card 201. Type 1 and use 3 are the values the picker's own condition asks
    // for.
    ordered_json rows = ordered_json::array();
    for (int i = 0; i < 3; ++i) {
        const int id = page * 100 + i;
        rows.push_back({{"card_id", id},
                        {"card_devicenum", "AB" + std::to_string(id)},
                        {"card_type", 1},
                        {"card_use", 3},
                        {"card_state_id", 2},
                        {"country_name", "区域" + std::to_string(i)}});
    }
    // The rows travel as one encoded text inside the reply, unlike the region list, which is a
    // plain JSON array.
    return EncodeTransportText(rows);
}

// A card as the caller already holds it. The CD prefix and the small ids keep it apart from server
// cards, which start with AB and have ids from 100 up, so a result shows where each entry came
// from.
TLumoCardInfo HeldCard(int id) {
    TLumoCardInfo card;
    card.CardId = id;
    card.DeviceNum = QStringLiteral("CD%1").arg(id);
    card.DeviceType = gdtNet;
    card.DeviceUse = gduZTB;
    card.CountryName = QStringLiteral("华东");
    return card;
}

// Clicks through the viewport, as a user would, so the grid's own mouse handling is tested too. A
// cell that is not laid out has no valid rectangle, and the check stops before a click lands
// somewhere else.
void ClickCell(TLumoDBGrid* grid, int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Runs a modal call and answers it from inside. The execute callback does not return until the
// frame is closed, so the answer callback has to finish by triggering a confirm or cancel action.
// The result is what the modal call returned.
template <class TFrame>
bool RunFrame(const std::function<bool()>& execute, const std::function<void(TFrame*)>& answer) {
    auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
        auto* frame = qobject_cast<TFrame*>(overlay->Frame());
        QVERIFY(frame);
        answer(frame);
        // A failed check returns only from the answer callback and so skips the closing action at
        // its end. The frame is then left here as cancelled, which lets the execute callback
        // return.
        if (!QTest::currentTestFailed())
            return;
        GetFormService()->LeaveModalFrame(frame, mrCancel); // a failed check must not hang the loop
    });
    const bool result = execute();
    TModalFrame::SetShownHook(previous);
    return result;
}

} // namespace

class TestCardSelectFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    // The form service is built on the host widget, so it comes after it here and goes before it
    // in cleanupTestCase.
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;

    // Leaves out the region lookups, so sizes and the last entry speak of card searches alone.
    QList<TRecordedRequest> CardRequests() const {
        QList<TRecordedRequest> cards;
        for (const TRecordedRequest& r : FServer->Requests())
            if (r.Path == kCardPath)
                cards << r;
        return cards;
    }
    // Needs at least one card request in the log, since constLast may not be called on an empty
    // list. Inside an answer callback the search made during set-up has already provided one.
    QString Last(const char* field) const { return CardRequests().constLast().Field(field); }

    // Opens the picker for the fixed use and type. The held cards fill the right list, while the
    // cards argument belongs to the caller: confirming replaces its content with the right list,
    // cancelling leaves it alone. Returns true only for a confirmed picker.
    bool Pick(const QString& condition, const QList<TLumoCardInfo>& held, QList<TLumoCardInfo>& cards,
              const std::function<void(TCardSelectFrame*)>& answer) {
        return RunFrame<TCardSelectFrame>(
            [&] { return TCardSelectFrame::Execute(condition, gduZTB, gdtNet, held, cards); }, answer);
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TLoopbackHttpServer>();
        // Any path other than the region lookup is treated as a card search and answered with the
        // page it asks for. The first region name holds a quote and a backslash to test escaping;
        // the second has an empty code to test a label without a prefix.
        FServer->SetHandler([](const TRecordedRequest& request) {
            if (request.Path == kCountyPath)
                return TScriptedReply::Transport(
                    {{"CountryList",
                      {{{"CountryID", 7}, {"CountryName", "O'Brien\\区"}, {"CountryCode", "OB"}},
                       {{"CountryID", 8}, {"CountryName", "华北"}, {"CountryCode", ""}}}}});
            const int page = request.Field("PageIndex").toInt();
            return TScriptedReply::Transport({{"CardsDataSet", CardRows(page).toStdString()}, {"RecordCount", kTotal}});
        });
        // Must come before the first Pick, since the frames send requests as soon as they are set
        // up.
        TLumoSessionManager::Instance()->SetLastServer(FServer->Url(QString::fromLatin1(kBase)));
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 700);
        FHost->show(); // the overlay and its panels only lay out while shown
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    // Takes things down in the reverse order of their creation, so the service never outlives the
    // widget it was given.
    void cleanupTestCase() {
        FService.reset();
        FHost.reset();
        FServer.reset();
    }
    // Qt Test calls this before every test function and every data row, so a count of 1 means just
    // the search made by the set-up.
    void init() { FServer->ClearRequests(); }

    // With a caller condition both halves are put in brackets, so an "or" in the caller's text
    // could not loosen the use and type part. Without one the condition stays bare.
    void firstSearch_data() {
        QTest::addColumn<QString>("callerCondition");
        QTest::addColumn<QString>("cardCondition");
        QTest::newRow("no caller condition") << ""
                                             << "card_use = 3 and card_type = 1";
        QTest::newRow("caller condition") << "card_state_id = 2"
                                          << "(card_use = 3 and card_type = 1) and (card_state_id = 2)";
    }
    // The line's two cards on the right, page 1 of the line's use and type on the left.
    void firstSearch() {
        QFETCH(QString, callerCondition);
        QFETCH(QString, cardCondition);
        QList<TLumoCardInfo> cards;
        Pick(callerCondition, {HeldCard(1), HeldCard(2)}, cards, [&](TCardSelectFrame* frame) {
            QCOMPARE(frame->lblCardSelectHint()->text(), QStringLiteral("已分配 2 把加密锁"));
            // The count is the server's RecordCount of 45, not the three rows loaded, as the row
            // check below shows.
            QCOMPARE(frame->lblAvailableHint()->text(), QStringLiteral("可分配 45 把加密锁"));
            QCOMPARE(frame->mtCardSelect()->RecordCount(), 2);
            QCOMPARE(frame->mtCards()->RecordCount(), 3);
            QCOMPARE(Last("CardCondition"), cardCondition);
            QCOMPARE(Last("CountryCondition"), QString());
            QCOMPARE(Last("CardRangeCondition"), QString());
            QCOMPARE(Last("PageIndex"), QStringLiteral("1"));
            QCOMPARE(Last("RecordCountPerPage"), QString::number(frame->PageFrame()->RecordCountPerPage()));
            // Use and type come from the caller, so the user sees them but cannot change them.
            QVERIFY(!frame->cbCardUse()->isEnabled());
            QVERIFY(!frame->cbCardType()->isEnabled());
            QCOMPARE(frame->cbCardUse()->currentText(), DeviceUseNames()[gduZTB]);
            QCOMPARE(frame->cbCounty()->count(), 2);
            // A region is labelled code, dash, name; where the code is empty, as for the next one,
            // the name stands alone.
            QCOMPARE(frame->cbCounty()->itemText(0), QStringLiteral("OB-O'Brien\\区"));
            QCOMPARE(frame->cbCounty()->itemText(1), QStringLiteral("华北"));
            // The device number shows its counter, type and use their names.
            const QAbstractItemModel* shown = frame->dgCards()->model();
            // Row 1 of page 1 has the number AB101, shown without its letters. The table behind
            // the grid keeps the full number, which is what confirming returns.
            QCOMPARE(shown->index(1, 2).data().toString(), QStringLiteral("101"));
            QCOMPARE(shown->index(1, 3).data().toString(), DeviceTypeNames()[gdtNet]);
            QCOMPARE(shown->index(1, 4).data().toString(), DeviceUseNames()[gduZTB]);
            QCOMPARE(frame->dgSelectCards()->model()->index(0, 2).data().toString(), QStringLiteral("1"));
            frame->acCancel()->trigger();
        });
        // Checked after the picker has closed: neither loading the regions, filling the controls
        // nor cancelling sends a second search.
        QCOMPARE(CardRequests().size(), 1);
    }

    // A changed region sends page 1 of the new filter whatever page was asked for; the region's
    // name enters the condition escaped.
    void regionChangeGoesToPageOne() {
        QList<TLumoCardInfo> cards;
        Pick({}, {}, cards, [&](TCardSelectFrame* frame) {
            frame->PageFrame()->acNextPage()->trigger();
            QCOMPARE(Last("PageIndex"), QStringLiteral("2"));
            frame->cbCounty()->setCurrentIndex(0);
            // The frame stands on page 2, so a plain step forward would ask for page 3 of a filter
            // that may not have that many. The changed filter turns the step into a request for
            // page 1.
            frame->PageFrame()->acNextPage()->trigger();
            QCOMPARE(Last("PageIndex"), QStringLiteral("1"));
            // Only the name is matched, without the OB code. Its single quote is doubled, and so
            // is its backslash: the C++ literal here stands for two backslashes where the region
            // name has one.
            QCOMPARE(Last("CountryCondition"), QStringLiteral("country_name like '%O''Brien\\\\区%'"));
            QCOMPARE(frame->PageFrame()->CurrentPage(), 1);
            frame->PageFrame()->acNextPage()->trigger(); // the same filter pages on
            QCOMPARE(Last("PageIndex"), QStringLiteral("2"));
            frame->acClear()->trigger();
            QCOMPARE(frame->cbCounty()->currentIndex(), -1);
            // Clearing drops the region but keeps the use, which the caller fixed.
            QCOMPARE(frame->cbCardUse()->currentIndex(), frame->cbCardUse()->findData(int(gduZTB)));
            frame->acCancel()->trigger();
        });
    }

    // Text without digits gives a message and no search. A range is accepted with blanks around it
    // and includes both ends, so 5-7 covers 5, 6 and 7.
    void deviceNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("range");
        QTest::newRow("letters only") << "abc" << QStringList{QStringLiteral("无效的输入！")} << QString();
        QTest::newRow("a range") << " 5-7 " << QStringList{} << "( id between 5 and 7 )";
    }
    void deviceNumbers() {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, range);
        QList<TLumoCardInfo> cards;
        Pick({}, {}, cards, [&](TCardSelectFrame* frame) {
            // Has to exist before the search is triggered, so that it catches the message the
            // search raises.
            TLumoPromptScript prompts;
            frame->edtDeviceNum()->setText(typed);
            frame->acSerch()->trigger();
            QCOMPARE(prompts.Messages(), messages);
            // The set-up accounts for one request; valid input adds a second, rejected input adds
            // none.
            QCOMPARE(CardRequests().size(), messages.isEmpty() ? 2 : 1);
            // Both sides are reduced to single blanks, so the spacing inside the condition is free
            // to change.
            if (messages.isEmpty())
                QVERIFY2(Last("CardRangeCondition").simplified() == range.simplified(),
                         qPrintable(Last("CardRangeCondition")));
            frame->acCancel()->trigger();
        });
    }

    // Checks live across pages; adding twice keeps one entry; removing drops the checked rows;
    // OK answers what the right list holds.
    void checkAddRemoveConfirm() {
        QList<TLumoCardInfo> cards{HeldCard(9)};
        const bool chosen = Pick({}, {HeldCard(1), HeldCard(2)}, cards, [&](TCardSelectFrame* frame) {
            // Column 3 is an ordinary cell, not the tick box in column 0. Row 1 of page 1 is card
            // 101.
            ClickCell(frame->dgCards(), 1, 3); // a plain cell toggles its row
            QCOMPARE(frame->LeftSelectCardInfos().size(), 1);
            QCOMPARE(frame->LeftSelectCardInfos().first().CardId, 101);
            frame->PageFrame()->acNextPage()->trigger();
            // Row 1 is now card 201 and unticked. Back on page 1 the tick returns to card 101, so
            // ticks are remembered by card and not by row position.
            QVERIFY(!frame->mtCards()->AsBoolean(1, 0));
            frame->PageFrame()->acPrevious()->trigger();
            QVERIFY(frame->mtCards()->AsBoolean(1, 0));
            QVERIFY(!frame->mtCards()->AsBoolean(0, 0));

            frame->acAdd()->trigger();
            // The second add finds card 101 already on the right: held cards 1 and 2 plus 101 make
            // three, not four.
            frame->acAdd()->trigger();
            QCOMPARE(frame->RightCardInfos().size(), 3);
            QCOMPARE(frame->lblCardSelectHint()->text(), QStringLiteral("已分配 3 把加密锁"));
            QVERIFY(frame->mtCards()->AsBoolean(1, 0)); // the left checks stay

            ClickCell(frame->dgCards(), 1, 3); // unchecked again: leaves the left selection
            QVERIFY(frame->LeftSelectCardInfos().isEmpty());
            // Row 0 on the right is held card 1, so removing it leaves cards 2 and 101 in that
            // order.
            ClickCell(frame->dgSelectCards(), 0, 2);
            frame->acRemove()->trigger();
            QCOMPARE(frame->RightCardInfos().size(), 2);
            QCOMPARE(frame->lblCardSelectHint()->text(), QStringLiteral("已分配 2 把加密锁"));
            frame->acConfirm()->trigger();
        });
        QVERIFY(chosen);
        // The caller's card 9 is gone, as confirming replaces the list instead of adding to it.
        // Card 2 comes back with its held values; card 101 has its fields from the server row,
        // including the full number.
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].CardId, 2);
        QCOMPARE(cards[0].DeviceNum, QStringLiteral("CD2"));
        QCOMPARE(cards[0].DeviceUse, gduZTB);
        QCOMPARE(cards[1].CardId, 101);
        QCOMPARE(cards[1].DeviceNum, QStringLiteral("AB101"));
        QCOMPARE(cards[1].DeviceType, gdtNet);
        QCOMPARE(cards[1].CardState, TLumoDeviceStateType(2));
        QCOMPARE(cards[1].CountryName, QStringLiteral("区域1"));
    }

    // Both lists are ticked, never typed into: a double-click or F2 on a cell opens no editor.
    void cellsOpenNoEditor() {
        QList<TLumoCardInfo> cards;
        Pick({}, {HeldCard(1)}, cards, [](TCardSelectFrame* frame) {
            // The grid needs a window that is really exposed, or the cell positions and key
            // presses below would prove nothing.
            frame->window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame->window()));
            for (TLumoDBGrid* grid : {frame->dgCards(), frame->dgSelectCards()}) {
                const QModelIndex cell = grid->model()->index(0, 3);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                QTest::keyClick(grid, Qt::Key_F2);
                // indexWidget also returns an open editor, so null means that neither the
                // double-click nor F2 opened one.
                QVERIFY(!grid->indexWidget(cell));
            }
            frame->acCancel()->trigger();
        });
    }

    // The title box checks or clears a whole page; on the right it checks every row for removal.
    void titleBoxChecksEveryRow() {
        QList<TLumoCardInfo> cards;
        Pick({}, {HeldCard(1)}, cards, [](TCardSelectFrame* frame) {
            QVERIFY(frame->dgCards()->ShowChecked());
            frame->dgCards()->SetChecked(true);
            // Emitting the signal stands for the title click; the box state set just before
            // decides whether rows are ticked or cleared.
            emit frame->dgCards()->TitleBtnClick(0);
            QCOMPARE(frame->LeftSelectCardInfos().size(), 3);
            frame->acAdd()->trigger();
            // One held card plus the three of the page. Clearing the left ticks afterwards does
            // not take them off the right again.
            QCOMPARE(frame->mtCardSelect()->RecordCount(), 4);
            frame->dgCards()->SetChecked(false);
            emit frame->dgCards()->TitleBtnClick(0);
            QVERIFY(frame->LeftSelectCardInfos().isEmpty());
            frame->dgSelectCards()->SetChecked(true);
            emit frame->dgSelectCards()->TitleBtnClick(0);
            frame->acRemove()->trigger();
            QCOMPARE(frame->mtCardSelect()->RecordCount(), 0);
            QVERIFY(!frame->dgSelectCards()->ShowChecked()); // no box over an empty list
            QCOMPARE(frame->lblCardSelectHint()->text(), QStringLiteral("已分配 0 把加密锁"));
            // An empty right list may be confirmed too and answers an empty list.
            frame->acConfirm()->trigger();
        });
        QVERIFY(cards.isEmpty());
    }

    void cancelLeavesCallerList() {
        QList<TLumoCardInfo> cards{HeldCard(5)};
        QVERIFY(!Pick({}, {}, cards, [](TCardSelectFrame* frame) {
            // Writes the tick straight into the table. The card does reach the right list, yet
            // cancelling drops it and the caller keeps card 5.
            frame->mtCards()->SetBoolean(0, 0, true);
            frame->acAdd()->trigger();
            frame->acCancel()->trigger();
        }));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].CardId, 5);
    }

    void halvesFollowTheClientWidth() {
        QList<TLumoCardInfo> cards;
        Pick({}, {}, cards, [](TCardSelectFrame* frame) {
            // An odd width shows the rounding: 801 / 2 gives 400 for the left panel, the middle
            // panel starts there, and the right panel takes what is left of the second 400, so one
            // pixel stays unused.
            frame->pnlClient()->resize(801, 400);
            QCOMPARE(frame->pnlLeft()->width(), 400);
            QCOMPARE(frame->pnlRight()->width(), 400 - frame->pnlMidl()->width());
            QCOMPARE(frame->pnlRight()->x(), 400 + frame->pnlMidl()->width());
            frame->acCancel()->trigger();
        });
    }

    void serverFailureRaises() {
        // A scripted answer for a path wins over the general handler. The region lookup belongs to
        // the set-up, so the error leaves Pick as an exception and the answer callback stays
        // empty.
        FServer->Answer(kCountyPath, 500);
        QList<TLumoCardInfo> cards{HeldCard(5)};
        QVERIFY_THROWS_EXCEPTION(ELumoException, Pick({}, {}, cards, [](TCardSelectFrame*) {}));
        // Stays in force for the tests that follow, which then get an empty region list; the card
        // view below does not depend on it.
        FServer->Answer(kCountyPath, TScriptedReply::Transport({{"CountryList", ordered_json::array()}}));
        QCOMPARE(cards.size(), 1);
    }

    void cardViewShowsCards() {
        TLumoCardInfo dashed = HeldCard(3);
        dashed.DeviceNum = QStringLiteral("123-0000042");
        dashed.DeviceUse = gduTrial;
        const bool ok = RunFrame<TCardDataViewFrame>(
            [&] {
                return TCardDataViewFrame::Execute({HeldCard(7), dashed});
            },
            [](TCardDataViewFrame* frame) {
                const platform::TMemTableEh* t = frame->mtCards();
                QCOMPARE(t->RecordCount(), 2);
                QCOMPARE(t->AsString(0, 0), QStringLiteral("7"));
                // The dashed number is converted, not merely stripped of its dash: 123-0000042
                // shows as 1330000042, not as 1230000042. The plain CD7 above just loses its
                // letters.
                QCOMPARE(t->AsString(1, 0), QStringLiteral("1330000042"));
                QCOMPARE(t->AsString(0, 1), DeviceTypeNames()[gdtNet]);
                QCOMPARE(t->AsString(1, 2), DeviceUseNames()[gduTrial]);
                QCOMPARE(t->AsString(0, 3), QStringLiteral("华东"));
                frame->acConfirm()->trigger();
            });
        QVERIFY(ok);
        // An empty list still opens the view, and cancelling it returns false.
        QVERIFY(!RunFrame<TCardDataViewFrame>([] { return TCardDataViewFrame::Execute({}); },
                                              [](TCardDataViewFrame* frame) { frame->acCancel()->trigger(); }));
    }
};

QTEST_MAIN(TestCardSelectFram)
#include "tst_CardSelectFram.moc"
