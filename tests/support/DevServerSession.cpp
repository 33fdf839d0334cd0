/*
 * Runs a development server inside the test process, points the client's process-wide endpoints
 * and managers at it, and drives the client's own pickers, buttons and queries. Building a session
 * sets the test ports, SignIn then logs in and hands over the older API's address, and destruction
 * sets the ports back to 0. The picker functions act on a frame that is already open: each casts
 * it to the picker it expects, marks rows and triggers the confirming action.
 */
#include "tests/support/DevServerSession.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

#include <exception>

TDevServerSession::TDevServerSession(const QString& AStoreFile)
    : FStoreFile(AStoreFile), FServer(std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(),
                                                                       TLumoDevServer::TPorts{0, 0, 0}, AStoreFile)) {
    // The port arguments of 0 leave the choice to run time, so the numbers are read back from the
    // running server. The older API's port is not set here; its address reaches the client through
    // SetLastServer in SignIn.
    LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
}

void TDevServerSession::Restart() {
    // The old server goes first: assigning straight over FServer would build the new one while the
    // old one still held the same store file.
    FServer.reset();
    FServer = std::make_unique<TLumoDevServer>(TLumoDevServer::DefaultDataFile(), TLumoDevServer::TPorts{0, 0, 0},
                                               FStoreFile);
    LumoServerEndpoints::SetTestPorts(FServer->CurrentApiPort(), FServer->SignOnPort());
    // The session manager's last server keeps the old port until the next SignIn replaces it.
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

TDevServerSession::~TDevServerSession() {
    // The destructor body runs before FServer is destroyed, so the endpoints stop naming these
    // ports while the server is still up.
    LumoServerEndpoints::SetTestPorts(0, 0);
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

QString TDevServerSession::OlderApiUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(FServer->OlderApiPort());
}

// Two classes share the name TLumoUserManager. The one in LumoUserManagerNew logs in; the older
// one is released only after the new address is set, so its next instance is made with that
// address in place.
void TDevServerSession::SignIn(const QString& AUser) const {
    LumoUserManagerNew::TLumoUserManager::Instance()->Login(AUser, QStringLiteral("demo123"));
    TLumoSessionManager::Instance()->SetLastServer(OlderApiUrl());
    LumoUserManager::TLumoUserManager::ReleaseInstance();
}

TDevServerFrames::TDevServerFrames(const QString& ASignedIn, const QString& AStoreFile)
    : TDevServerSession(AStoreFile), FHost(std::make_unique<QWidget>()),
      FService(std::make_unique<TLumoLocalFormService>(FHost.get())) {
    if (!ASignedIn.isEmpty())
        SignIn(ASignedIn);
}

TDevServerFrames::~TDevServerFrames() {
    // The service was built on the host widget, so it goes before the host does.
    FService.reset();
    FHost.reset();
}

std::function<void(TBaseFrame*)> PickSampleUser(int AUserId) {
    return [AUserId](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
        QVERIFY(picker);
        // Stays -1 when no row matches, and the check below then returns from the lambda before
        // acOk is triggered.
        int found = -1;
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            if (picker->mtUser()->AsInteger(row, QStringLiteral("user_id")) == AUserId)
                found = row;
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("the picker does not list user %1").arg(AUserId)));
        // The table's row number serves as the grid's row, which holds as long as the grid shows
        // the records in table order.
        picker->dgUser()->setCurrentIndex(picker->dgUser()->model()->index(found, 2));
        picker->acOk()->trigger();
    };
}

void PickAllOwnCards(TBaseFrame* AFrame) {
    auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(AFrame);
    QVERIFY(picker && picker->mtCards()->RecordCount() > 0);
    // The state is set before the title click of column 0 is emitted by hand, so a handler that
    // reads the check box finds it ticked.
    picker->dgCards()->SetChecked(true);
    emit picker->dgCards()->TitleBtnClick(0);
    picker->acConfirm()->trigger();
}

std::function<void(TBaseFrame*)> PickOwnCard(int ACardId) {
    return [ACardId](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TCardSelectByOwnerFrame*>(AFrame);
        QVERIFY(picker);
        platform::TMemTableEh* cards = picker->mtCards();
        // A card that is not listed leaves the ticks as they were, and the picker is confirmed all
        // the same.
        for (int row = 0; row < cards->RecordCount(); ++row)
            if (cards->AsInteger(row, QStringLiteral("id")) == ACardId)
                cards->setData(cards->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        picker->acConfirm()->trigger();
    };
}

void PickStockCards(TBaseFrame* AFrame, int ACount) {
    auto* picker = qobject_cast<TCardSelectFrame*>(AFrame);
    QVERIFY(picker && picker->mtCards()->RecordCount() >= ACount);
    for (int row = 0; row < ACount; ++row) {
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the grid.
        const QRect cell = picker->dgCards()->visualRect(picker->dgCards()->model()->index(row, 3));
        QTest::mouseClick(picker->dgCards()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    picker->acAdd()->trigger();
    picker->acConfirm()->trigger();
}

QStringList ClickToolButton(QWidget* AFrame, const QString& AText) {
    QToolButton* found = nullptr;
    // isVisible is false while a parent is hidden, so AFrame must be on screen. Among several
    // matches the last one found is clicked.
    for (QToolButton* button : AFrame->findChildren<QToolButton*>())
        if (button->text() == AText && button->isVisible() && button->isEnabled())
            found = button;
    if (!found)
        return {QStringLiteral("(no button %1)").arg(AText)};
    // Must exist before the click, because a prompt is raised and answered while mouseClick is
    // still running.
    TLumoPromptScript prompts({IDYES});
    try {
        QTest::mouseClick(found, Qt::LeftButton);
    } catch (const std::exception& e) {
        // Prompts shown before the exception are kept: one prompt "A" and then an exception "B"
        // give "A", "(raised B)".
        return prompts.Messages() << QStringLiteral("(raised %1)").arg(QString::fromUtf8(e.what()));
    }
    return prompts.Messages();
}

QList<int> OfferedStockCards(int AUse, int AType) {
    TLumoDataQueryManager manager;
    platform::TMemTableEh table;
    table.AddField(QStringLiteral("card_id"), platform::ftInteger);
    int count = 0;
    // With AUse 1 and AType 2 the filter reads "card_use = 1 AND card_type = 2 AND card_state_id =
    // 0".
    manager.QueryCardStocks(
        QStringLiteral(" card_use = %1 AND card_type = %2 AND card_state_id = 0 ").arg(AUse).arg(AType), {}, {}, 1, 500,
        table, count);
    QList<int> ids;
    for (int row = 0; row < table.RecordCount(); ++row)
        ids << int(table.AsInteger(row, QStringLiteral("card_id")));
    return ids;
}

std::map<int, int> CardQueryStates(TDevServerFrames& ABench) {
    auto frame = ABench.Open<TCardQueryFrame>();
    frame->acSearch()->trigger();
    // Keyed by card id, so a card listed twice keeps the state of its later row.
    std::map<int, int> cards;
    for (int row = 0; row < frame->mtCards()->RecordCount(); ++row)
        cards[int(frame->mtCards()->AsInteger(row, QStringLiteral("id")))] =
            int(frame->mtCards()->AsInteger(row, QStringLiteral("card_state_id")));
    return cards;
}

QStringList DeviceCheckRefusals(const QStringList& ANumbers) {
    TLumoDataQueryManager manager;
    QList<TLumoCardInfo> cards;
    QList<TLumoDataCheckResultInfo> checks;
    // The user id comes from the session, so SignIn must have run. Only the checks are read
    // afterwards; an empty list of them gives an empty result.
    manager.CheckDeviceState(false, TLumoSessionManager::Instance()->UserId(), ANumbers, {}, cards, checks);
    QStringList texts;
    for (const TLumoDataCheckResultInfo& check : checks)
        texts << check.ErrorMessage + QStringLiteral("：") + check.Tag;
    return texts;
}
