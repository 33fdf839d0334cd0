/*
 * Works the "…" buttons and cell editors of the application forms with mouse and key events,
 * against a form server object whose answers the tests set. Open builds a form in a chosen state,
 * shows it and names one cell, and the tests then compare what that cell draws with what a click
 * or Enter on it does. Pickers are watched through the one shown hook of TModalFrame, so its
 * holders must nest and put the previous hook back. Server, host and form service live for the
 * whole run, while the sign-in, the recorded requests and the warning catcher are renewed for each
 * test row.
 */
#include "tests/support/BoundaryCapture.h"
#include "tests/support/forms/ApplyFormServer.h"

#include "core/session/LumoSessionManager.h"
#include "modules/apply/account/AccountHandOverFram.h"
#include "modules/apply/card/CardApplyFram.h"
#include "modules/apply/product/LostCardApplyFram.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/modules/apply/LineGridInput.h"

#include <QAction>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using json = nlohmann::ordered_json;

namespace {

// Used both for the sign-in and as the owner of the cards served, so that the cards belong to the
// signed-in user.
constexpr int kApplicant = 77;
const TApplyFormServer::TFormState kFiledState{1, {}, 0, 1};

void SignIn() { SignInFormUser(kApplicant, {urApplior, urTrunkUser}, QStringLiteral("tok-grid")); }

// A card of the signed-in user, as the holder's card picker lists it.
json OwnCard(int id) {
    // The device number is built from the id, so card 11 is served as "HX-11".
    return {
        {"id", id}, {"card_devicenum", "HX-" + std::to_string(id)}, {"user_id", kApplicant}, {"user_name", "会话用户"}};
}

// Counts the overlays a click opens and leaves each at once.
class TOverlayCount {
public:
    TOverlayCount() {
        // The hook captures this, so it must not stay installed after the counter is gone. The
        // destructor sees to that.
        FPrevious = TModalFrame::SetShownHook([this](TModalFrame* overlay) {
            ++FCount;
            // Leaving with mrCancel means that nothing is chosen, so counting an overlay does not
            // put a picked value into the line.
            GetFormService()->LeaveModalFrame(overlay->Frame(), mrCancel);
        });
    }
    // Putting back the saved hook, not clearing it, lets one holder live inside the scope of
    // another. They must end in the reverse order of their making.
    ~TOverlayCount() { TModalFrame::SetShownHook(FPrevious); }
    int Count() const { return FCount; }

private:
    int FCount = 0;
    TModalFrame::TShownHook FPrevious;
};

// Ticks every card of the holder's card picker and confirms.
class TPickAllCards {
public:
    TPickAllCards() {
        FPrevious = TModalFrame::SetShownHook([](TModalFrame* overlay) {
            auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(overlay->Frame());
            // A failed check leaves only this hook, not the test that opened the picker. The test
            // fails, but its own code runs on.
            QVERIFY(picker);
            platform::TMemTableEh* table = picker->mtCards();
            // The rows are ticked through the check state of column 0. The count is read from the
            // picker's table, so the number of cards the server lists does not matter here.
            for (int row = 0; row < table->RecordCount(); ++row)
                table->setData(table->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            picker->acConfirm()->trigger();
        });
    }
    ~TPickAllCards() { TModalFrame::SetShownHook(FPrevious); }

private:
    TModalFrame::TShownHook FPrevious;
};

// Qt's warnings about an editor handed to a view it does not belong to, while the catcher lives.
class TForeignEditorWarnings {
public:
    // Only one catcher may live at a time. A second would save Handle itself as the previous
    // handler, and Handle would then call itself without end.
    TForeignEditorWarnings() { FPrevious = qInstallMessageHandler(&TForeignEditorWarnings::Handle); }
    ~TForeignEditorWarnings() { qInstallMessageHandler(FPrevious); }
    // The lines belong to the class and not to an object, so they can still be read after the
    // catcher is gone. init empties them for the next test.
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("does not belong to this view")))
            Lines() << message;
        // Messages are passed on whether recorded or not, so the handler that was there before
        // still sees them.
        if (FPrevious)
            FPrevious(type, context, message);
    }
    // Static because Qt calls a plain function as its message handler, and that function has no
    // object to ask for the previous one.
    static inline QtMessageHandler FPrevious = nullptr;
};

// Whether the cell draws anything of its own where its edit button goes when it is current.
bool DrawsButton(QTableView* AGrid, int ARow, int AColumn) {
    // Looks for the nearest visible column to the left, to serve as the current cell of the
    // comparison picture. For column 5 with column 4 hidden it settles on 3.
    int other = AColumn - 1;
    while (other >= 0 && AGrid->isColumnHidden(other))
        --other;
    const QModelIndex cell = AGrid->model()->index(ARow, AColumn);
    QTest::qWait(1); // deferred layouts settle first
    // The place comes from the delegate's own rule, so the test looks where the delegate puts the
    // button.
    const QRect button = TLumoGridEditorDelegate::ButtonRect(AGrid->visualRect(cell));
    // A button outside the viewport cannot be grabbed and counts as not drawn. Callers therefore
    // have to make sure that the cell is in view, or a false here says nothing about the form.
    if (!AGrid->viewport()->rect().contains(button))
        return false;
    // Makes the given cell current and then grabs only the button's rectangle, so changes
    // elsewhere in the grid do not count.
    auto drawn = [&](const QModelIndex& ACurrent) {
        AGrid->setCurrentIndex(ACurrent);
        return AGrid->viewport()->grab(button).toImage();
    };
    // The picture with another cell current is taken first. The second one then leaves the tested
    // cell current, and any difference in pixels between the two means a button.
    const QImage elsewhere = drawn(AGrid->model()->index(ARow, other));
    return drawn(cell) != elsewhere;
}

// A value stands for a form together with its state or line. They come in pairs that share a form,
// so that a pair can differ in whether the button is offered.
enum TCase { csCardNewDistributed, csCardNewProducts, csLostNew, csLostSubmitted, csHandOverLocal, csHandOverGlobal };

} // namespace

Q_DECLARE_METATYPE(TCase)

class TestGridEditButtons : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplyFormServer> FServer;
    // The form service is built on this host, so it is made after the host and dropped before it.
    std::unique_ptr<QTabWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
    // Unlike the other three this lives for one test row only, from init to cleanup.
    std::unique_ptr<TForeignEditorWarnings> FWarnings;

    // The caller owns the frame and has to let go of it before cleanupTestCase drops the host it
    // was created on. The UpdateUI call brings the controls in line with the form's state before a
    // test looks at them.
    template <class TFrame> std::unique_ptr<TFrame> NewFrame(TBaseFrameContext* AContext = nullptr) {
        std::unique_ptr<TFrame> frame(CreateFrame<TFrame>(FHost.get(), AContext));
        frame->UpdateUI();
        return frame;
    }

    // The frame of the case on screen, its grid, and the row and column of the cell.
    struct TOpened {
        std::unique_ptr<TBaseFrame> Frame;
        TLumoDBGrid* Grid = nullptr;
        int Row = 0;
        int Column = 0;
    };
    // Gives back an empty TOpened when submitting or showing fails, so a caller must check Frame
    // before it touches Grid.
    TOpened Open(TCase ACase) {
        TOpened opened;
        switch (ACase) {
        case csCardNewDistributed:
        case csCardNewProducts: {
            auto frame = NewFrame<TPersonCardProductsApplyFrame>();
            // The line is added so that row 0, the default row of TOpened, exists.
            frame->AddLine();
            opened.Grid = frame->dgCardApply();
            // The index of the field in the table is used directly as the grid's column. Both
            // cases take the same line and differ only in the field.
            opened.Column = frame->mtCardApply()->FieldByName(
                ACase == csCardNewDistributed ? QStringLiteral("card_devicenum") : QStringLiteral("product_count"));
            // The move comes last, since the local pointer is empty afterwards and the grid and
            // column are read through it.
            opened.Frame = std::move(frame);
            break;
        }
        case csLostNew:
        case csLostSubmitted: {
            auto frame = NewFrame<TLostCardApplyFrame>();
            {
                // The block restores the shown hook before a test puts its own counter in place.
                TPickAllCards picks;
                frame->AddCards();
            }
            // The submitted case is the same form taken one step further, so only the state
            // differs between the two lost-card rows.
            if (ACase == csLostSubmitted) {
                TLumoPromptScript prompts;
                frame->acSubmit()->trigger();
                // Any other prompt, or more than one, means the form is not in the submitted
                // state. The empty result then fails the caller's check on Frame.
                if (prompts.Messages() != QStringList{QStringLiteral("提交成功")})
                    return {};
            }
            opened.Grid = frame->dgCards();
            opened.Column = TLostCardApplyFrame::colLostUserName;
            opened.Frame = std::move(frame);
            break;
        }
        case csHandOverLocal:
        case csHandOverGlobal: {
            QList<TLumoAuthAccount> accounts;
            // One account of either licence type goes into a single form, the local one first.
            // This order is what the row numbers 0 and 1 below rely on.
            for (int type : {ltLocalCustomer, ltGlobalCustomer}) {
                TLumoAuthAccount account;
                account.ChannelCustomerId = QStringLiteral("CH-%1").arg(type);
                account.CustomerName = QStringLiteral("客户%1").arg(type);
                account.AdminGlobalId = QStringLiteral("G-%1").arg(type);
                account.CustomerId = QStringLiteral("C-%1").arg(type);
                account.LicenseType = type;
                account.ProductCount = 4;
                accounts << account;
            }
            auto* context = new TAccountHandOverFrameContext(QString(), amNew, 0, aemRemain);
            context->SetFreeOnRelease(true);
            // The batch flag and the accounts are put into the context before the frame is created
            // from it.
            context->SetIsBatchHand(true);
            context->SetBatchHandAccounts(accounts);
            auto frame = NewFrame<TAccountHandOverFrame>(context);
            opened.Grid = frame->dgAccountHandOver();
            opened.Row = ACase == csHandOverLocal ? 0 : 1;
            opened.Column = frame->mtAccountHandOver()->FieldByName(QStringLiteral("product_count"));
            opened.Frame = std::move(frame);
            break;
        }
        }
        // The frame takes the full area of the host, which leaves more columns in view without
        // scrolling.
        opened.Frame->setGeometry(FHost->rect());
        if (!LineGridInput::ShowFrame(opened.Frame.get()))
            return {};
        // The column may still lie beyond the visible part, and DrawsButton answers false for a
        // button out of view.
        opened.Grid->scrollTo(opened.Grid->model()->index(opened.Row, opened.Column));
        return opened;
    }

private slots:
    void initTestCase() {
        FServer = std::make_unique<TApplyFormServer>();
        FServer->Connect();
        FServer->SetDefaultState(kFiledState);
        // A single card is served, so ticking the whole picker adds exactly one line. The record
        // count of 1 in a later test depends on it.
        FServer->SetCards(json::array({OwnCard(11)}));
        FServer->AnswerTransport("/api/v1/data/costAttribution",
                                 {{"CostAttributionList", {{{"Code", "11"}, {"Name", "研发"}}}}});
        FHost = std::make_unique<QTabWidget>();
        FHost->resize(1400, 900);
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
    }
    void cleanupTestCase() {
        // Taken down in the reverse order of initTestCase, so the service goes before the host it
        // points to and the server goes last.
        FService.reset();
        FHost.reset();
        FServer->Disconnect();
        FServer.reset();
    }
    void init() {
        // Makes the request counts of a test start from zero, since the server object is shared by
        // all of them.
        FServer->ClearRequests();
        FServer->SetFileResult(true);
        // An earlier test may have submitted the lost-card form, and that state must not carry
        // over into the next one.
        FServer->SetLostCardSubmitted(false);
        SignIn();
        TForeignEditorWarnings::Lines().clear();
        FWarnings = std::make_unique<TForeignEditorWarnings>();
    }
    void cleanup() {
        // The catcher is removed before the comparison, and its static list still holds what it
        // recorded. A test that passes its own checks can thus still fail here.
        FWarnings.reset();
        QCOMPARE(TForeignEditorWarnings::Lines(), QStringList{});
    }

    // A cell's "…" button is drawn, and a click on it opens its picker, only where the click does
    // what the form offers in its present state.
    void buttonOnlyWhereItWorks_data() {
        QTest::addColumn<TCase>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("card application, new form: 已分配锁数") << csCardNewDistributed << false;
        QTest::newRow("card application, new form: 产品数") << csCardNewProducts << true;
        // This row and the next look at the same cell before and after submitting. The new form
        // offers the picker, the submitted one does not.
        QTest::newRow("lost card, new form: 丢锁人") << csLostNew << true;
        QTest::newRow("lost card, submitted form: 丢锁人") << csLostSubmitted << false;
        QTest::newRow("account hand-over, domestic enterprise account: 产品数") << csHandOverLocal << false;
        QTest::newRow("account hand-over, global account: 产品数") << csHandOverGlobal << true;
    }
    void buttonOnlyWhereItWorks() {
        QFETCH(TCase, kind);
        QFETCH(bool, offered);
        TOpened opened = Open(kind);
        QVERIFY(opened.Frame);
        QTableView* grid = opened.Grid;
        // Guards the rows that expect no button: with the cell out of view DrawsButton would
        // answer false and they would pass without proving anything.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(opened.Row, opened.Column))));
        QCOMPARE(DrawsButton(grid, opened.Row, opened.Column), offered);
        const QModelIndex cell = grid->model()->index(opened.Row, opened.Column);
        // Made only after Open has finished, so the picker that filled a lost-card form is not
        // counted.
        TOverlayCount overlays;
        // The rectangle is asked for again, since making cells current in DrawsButton can scroll
        // the grid.
        const QPoint button = TLumoGridEditorDelegate::ButtonRect(grid->visualRect(cell)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button);
        // The counter is not reset between the two gestures: an offered button gives 1 after the
        // click and 2 after Enter, and one not offered stays at 0.
        QCOMPARE(overlays.Count(), offered ? 1 : 0);
        // Focus and current cell are set again because the click, or the overlay it opened, may
        // have moved them, and Enter acts on the current cell.
        grid->setFocus();
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(overlays.Count(), offered ? 2 : 0);
    }

    // A server that refuses what a "…" asks for (the products of a card) reaches the application's
    // handler once, whether the button is clicked, entered or the cell double-clicked, and nothing
    // leaves Qt's mouse and key handling by an exception: the grid goes on taking input.
    void refusedServerBehindTheButtonStopsAtTheBoundary_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("click on the button") << QStringLiteral("click");
        QTest::newRow("Enter on the cell") << QStringLiteral("enter");
        QTest::newRow("double-click on the cell") << QStringLiteral("double-click");
    }
    void refusedServerBehindTheButtonStopsAtTheBoundary() {
        QFETCH(QString, road);
        const QByteArray products = TApplyFormServer::OlderPath("data/products");
        FServer->Answer(products, 500);
        // The server outlives this test, so the normal answer is put back by a guard that also
        // runs when a failed check returns early.
        auto answerProducts = qScopeGuard([&] {
            FServer->AnswerTransport(products, {{"Result", true}, {"Products", json::array()}});
        });
        std::unique_ptr<TReturnCardApplyFrame> frame(NewFrame<TReturnCardApplyFrame>());
        TLumoCardInfo card;
        card.CardId = 42;
        card.DeviceNum = QStringLiteral("HX-42");
        // The card is handed to the form directly, so no picker is needed to get a line with a
        // product count.
        frame->AddCards({card});
        frame->setGeometry(FHost->rect());
        QVERIFY(LineGridInput::ShowFrame(frame.get()));
        TLumoDBGrid* grid = frame->dgCards();
        const QModelIndex cell = grid->model()->index(0, TReturnCardApplyFrame::colProductCount);
        // Makes the cell current first, so the three roads start from the same place. The request
        // count below covers this click as well, so it must not ask for the products itself.
        QVERIFY(LineGridInput::ClickCellCentre(grid, 0, TReturnCardApplyFrame::colProductCount));
        QCOMPARE(grid->currentIndex(), cell);
        TOverlayCount overlays;
        {
            // The capture surrounds only the gesture, so the single message expected of it comes
            // from the refused request.
            TBoundaryCapture boundary;
            if (road == QStringLiteral("click")) {
                const QRect rect = grid->visualRect(cell);
                // Six pixels in from the right edge, at half height: in a cell that ends at x =
                // 200 the click lands on 194, within the button and clear of the cell's border.
                QVERIFY(LineGridInput::ClickAt(grid, QPoint(rect.right() - 6, rect.center().y())));
            } else if (road == QStringLiteral("enter")) {
                QTest::keyClick(grid, Qt::Key_Return);
            } else {
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            }
            // The whole list is compared, so a refusal reported twice fails just as one not
            // reported at all.
            QCOMPARE(TBoundaryCapture::Messages(), QStringList{QStringLiteral("Connect Failed")});
        }
        QCOMPARE(FServer->Count(products), 1);
        // With the request refused there is nothing to choose from, so no picker may open.
        QCOMPARE(overlays.Count(), 0);
        // The grid still follows the keyboard.
        QTest::keyClick(grid, Qt::Key_Left);
        QVERIFY(grid->currentIndex().column() < cell.column());
    }

    // A person double-clicks a row of a list and the form opens in its own tab; the tab hands the
    // keyboard to the form's first tool button. One click on it files the form once; a value typed
    // into a cell and left open is filed by one click.
    void firstClickOnAFormOpenedFromARow() {
        platform::TMemTableEh forms;
        forms.AddField(QStringLiteral("form"), platform::ftString, 20);
        forms.SetText(forms.AppendRow(), 0, QStringLiteral("JJ-1"));
        auto* list = new TLumoDBGrid;
        list->setModel(&forms);
        list->SetReadOnly(true);
        FHost->addTab(list, QStringLiteral("表单查询"));
        std::unique_ptr<TLostCardApplyFrame> frame;
        // The form is created inside the double-click signal, as in the running program, so it
        // takes over the keyboard while the list is still handling the mouse.
        connect(list, &QAbstractItemView::doubleClicked, this, [&] {
            frame = NewFrame<TLostCardApplyFrame>();
            FHost->setCurrentIndex(FHost->addTab(frame.get(), QStringLiteral("丢锁申请")));
        });
        FHost->show();
        FHost->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FHost.get()));
        list->setFocus();
        const QPoint row = list->visualRect(forms.index(0, 0)).center();
        // The single click makes the row the pressed and current one, as it is before a real
        // double-click. The check on frame then shows that the signal came.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(frame);
        QToolButton* store = LineGridInput::Button(frame.get(), "btnStore");
        QCOMPARE(QApplication::focusWidget(), store);

        TLumoPromptScript prompts;
        // Nothing is clicked or focused between the opening of the tab and this click, so a first
        // click lost to a focus change would show up as a count of 0.
        QTest::mouseClick(store, Qt::LeftButton);
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("lostcard")), 1);
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});

        {
            TPickAllCards picks;
            QVERIFY(LineGridInput::ClickButton(frame.get(), "btnAdd"));
        }
        QCOMPARE(frame->mtCards()->RecordCount(), 1);
        // The editor is left open on purpose. The click on btnSubmit that follows is the only
        // thing that can bring 260 into the line.
        QVERIFY(LineGridInput::TypeIntoCell(frame->dgCards(), 0, TLostCardApplyFrame::colProductAmount,
                                            QStringLiteral("260")));
        QVERIFY(LineGridInput::ClickButton(frame.get(), "btnSubmit"));
        QCOMPARE(prompts.Messages().last(), QStringLiteral("提交成功"));
        // Storing and submitting go to the same path, one request each, so 2 means that the submit
        // button filed once. The last body is therefore the submitted form.
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("lostcard")), 2);
        const json submitted = FServer->LastBody(TApplyFormServer::ApiPath("lostcard"));
        QCOMPARE(JsonValueText(submitted["LostCardApplyCardList"][0]["ProductAmount"]), QStringLiteral("260"));
        // Clearing a tab widget takes its pages out without deleting them, so the frame and the
        // list are freed one by one afterwards. The list goes while its model, a local of this
        // test, still exists.
        FHost->clear();
        frame.reset();
        delete list;
    }

    // A value left open in a cell editor when the user opens a line's picker goes into the line:
    // no editor stays open under the picker, nor after it closes, nor after 提交.
    void openEditorIsCommittedWhenAPickerOpens() {
        TOpened opened = Open(csCardNewProducts);
        QVERIFY(opened.Frame);
        // Open hands back the base type. The cast is not checked at run time and holds only
        // because the chosen case creates a card application frame.
        auto* frame = static_cast<TCardApplyFrame*>(opened.Frame.get());
        QTableView* grid = opened.Grid;
        const int remark = frame->mtCardApply()->FieldByName(QStringLiteral("remark"));
        const int count = frame->mtCardApply()->FieldByName(QStringLiteral("card_count"));
        // An open cell editor is registered with the view as the widget of its index, so counting
        // these widgets over the whole grid counts the editors.
        auto openEditors = [grid] {
            int open = 0;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                for (int column = 0; column < grid->model()->columnCount(); ++column)
                    open += grid->indexWidget(grid->model()->index(row, column)) ? 1 : 0;
            return open;
        };
        QVERIFY(LineGridInput::TypeIntoCell(grid, 0, remark, QStringLiteral("急用")));
        // Shows that there is an editor to commit. Otherwise the zeros below would prove nothing.
        QCOMPARE(openEditors(), 1);
        // Starts at -1, which no count can give, so the later comparison with 0 also proves that
        // the picker opened and the hook ran.
        int openUnderPicker = -1;
        {
            // The editors have to be counted while the picker is up, which TOverlayCount does not
            // do, so this block installs a hook of its own.
            const auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) {
                openUnderPicker = openEditors();
                GetFormService()->LeaveModalFrame(overlay->Frame(), mrCancel);
            });
            QVERIFY(LineGridInput::ClickCellButton(grid, 0, opened.Column));
            TModalFrame::SetShownHook(previous);
        }
        QCOMPARE(openUnderPicker, 0);
        QCOMPARE(openEditors(), 0);
        // A closed editor could also mean that the text was thrown away, so the value is read back
        // from the table.
        QCOMPARE(frame->mtCardApply()->AsString(0, remark), QStringLiteral("急用"));
        // The same with the count typed and the picker opened from the keyboard.
        QVERIFY(LineGridInput::TypeIntoCell(grid, 0, count, QStringLiteral("3")));
        QVERIFY(LineGridInput::ClickCellCentre(grid, 0, opened.Column));
        {
            TOverlayCount overlays;
            QTest::keyClick(grid, Qt::Key_Return);
            QCOMPARE(overlays.Count(), 1);
        }
        QCOMPARE(openEditors(), 0);
        QCOMPARE(frame->mtCardApply()->AsInteger(0, count), 3);
    }
};

QTEST_MAIN(TestGridEditButtons)
#include "tst_GridEditButtons.moc"
