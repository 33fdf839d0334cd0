/*
 * Plays the server behind the administration frames and supplies helpers their tests share. A test
 * stores rows through the setters, the frame sends its requests, and Handle picks the answer by
 * path; To and LastBody then give back what was sent. The stored answers are shared by the setters
 * and the request handler, so both take FLock. Only changes to the assistants alter the stored
 * data; role and region changes are merely answered.
 */
#include "tests/modules/admin/AdminServer.h"

#include "core/session/LumoSessionManager.h"
#include "modules/admin/LumoAdminUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>
#include <QWidget>

TAdminServer::TAdminServer() {
    SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
    TLumoSessionManager::Instance()->SetLastServer(Url(QString::fromLatin1(Base)));
}

void TAdminServer::SetRoles(const json& ARoles) {
    QMutexLocker lock(&FLock);
    FRoles = ARoles;
}
void TAdminServer::SetSons(int ADepartId, const json& AEntries) {
    QMutexLocker lock(&FLock);
    FSons[ADepartId] = AEntries;
}
// ATotal is independent of the number of rows: three rows with a total of 45 stand for one page of
// many, and each page asked for gets the same three.
void TAdminServer::SetUsers(const json& ARows, int ATotal) {
    QMutexLocker lock(&FLock);
    FUsers = ARows;
    FUserTotal = ATotal;
}
void TAdminServer::SetGrants(const json& ARows, int ATotal) {
    QMutexLocker lock(&FLock);
    FGrants = ARows;
    FGrantTotal = ATotal;
}
void TAdminServer::SetCountries(const json& ACountries) {
    QMutexLocker lock(&FLock);
    FCountries = ACountries;
}
void TAdminServer::SetAssists(const json& AAssists) {
    QMutexLocker lock(&FLock);
    FAssists = AAssists;
}

// The answer stays in force until the next call. AResult reaches only role and region changes; for
// the assistants a status of 200 means the change is carried out.
void TAdminServer::SetChangeAnswer(int AStatus, bool AResult) {
    QMutexLocker lock(&FLock);
    FChangeStatus = AStatus;
    FChangeResult = AResult;
}

QList<TRecordedRequest> TAdminServer::To(const char* APath) const {
    QList<TRecordedRequest> found;
    for (const TRecordedRequest& request : Requests())
        if (request.Path == QByteArray(Base) + APath)
            found << request;
    return found;
}

// Gives a null value when nothing was sent to APath.
TAdminServer::json TAdminServer::LastBody(const char* APath) const {
    const QList<TRecordedRequest> found = To(APath);
    return found.isEmpty() ? json() : found.last().Json();
}

// FLock is held until the reply is built, HandleAssists included; QMutex is not recursive by
// default, so nothing called from here may use a setter.
TScriptedReply TAdminServer::Handle(const TRecordedRequest& ARequest) {
    QMutexLocker lock(&FLock);
    const QByteArray path = ARequest.Path.mid(int(qstrlen(Base)));
    if (path == "data/role")
        return TScriptedReply::Transport({{"RoleInfomation", FRoles}});
    if (path == "data/department") {
        const int id = ARequest.Json().value("DepartID", 0);
        return TScriptedReply::Transport({{"SonInfomation", FSons.value(id, json::array())}});
    }
    if (path == "user/dataset")
        return TScriptedReply::Transport(
            {{"UserDataSet", EncodeTransportText(FUsers).toStdString()}, {"RecordCount", FUserTotal}});
    // One path serves two lists. With IsCountry true the regions are built from FCountries and
    // counted by their rows; otherwise the stored grants go out with their own total. Each country
    // needs all three keys, because operator[] on a const json must not meet a missing key.
    if (path == "data/getuserCountryDataSet") {
        const bool regions = ARequest.Json().value("IsCountry", false);
        json rows = json::array();
        if (regions)
            for (const json& country : FCountries)
                rows.push_back({{"country_id", country["CountryID"]},
                                {"country_name", country["CountryName"]},
                                {"country_code", country["CountryCode"]}});
        return TScriptedReply::Transport(
            {{"UserSearchDataSet", EncodeTransportText(regions ? rows : FGrants).toStdString()},
             {"RecordCount", regions ? int(rows.size()) : FGrantTotal}});
    }
    if (path == "data/countyinfo")
        return TScriptedReply::Transport({{"CountryList", FCountries}});
    if (path == "data/operateuserRole" || path == "data/operateusercountry")
        return FChangeStatus == 200 ? TScriptedReply::Transport({{"Result", FChangeResult}})
                                    : TScriptedReply::Raw(FChangeStatus);
    if (path == "data/userassists")
        return HandleAssists(ARequest.Json());
    return TScriptedReply::Raw(404);
}

// Runs with FLock already held by Handle. Reads (action 0) succeed even while changes are set to
// fail, so a frame can still load its list. A successful reply carries the whole stored list.
TScriptedReply TAdminServer::HandleAssists(const json& ABody) {
    const int action = ABody.value("ActionType", 0);
    const json given = ABody.value("UserAssists", json::array());
    if (action != 0 && FChangeStatus != 200)
        return TScriptedReply::Raw(FChangeStatus);
    if (action == 1) {
        // Each entry is copied, since given is const and the new Id is written into it. Ids count
        // up from 100, clear of small ones such as 1 and 2.
        for (json assist : given) {
            assist["Id"] = FNextAssistId++;
            FAssists.push_back(assist);
        }
    } else if (action == 2) {
        json kept = json::array();
        for (const json& assist : FAssists) {
            bool removed = false;
            // The differing defaults -1 and -2 keep two entries without an Id from matching. With
            // 1 and 2 stored, a delete of 1 keeps 2.
            for (const json& gone : given)
                removed = removed || gone.value("Id", -1) == assist.value("Id", -2);
            if (!removed)
                kept.push_back(assist);
        }
        FAssists = kept;
    }
    return TScriptedReply::Transport({{"UserAssists", FAssists}});
}

// The hook stays in place while AAnswer runs, so a modal frame opened from inside it comes to
// AAnswer too. It refers to the arguments of this call, hence the previous hook is put back before
// returning.
void AnswerModal(const std::function<void(TBaseFrame*)>& AAnswer, const std::function<void()>& AExecute) {
    auto previous = TModalFrame::SetShownHook([&](TModalFrame* overlay) { AAnswer(overlay->Frame()); });
    AExecute();
    TModalFrame::SetShownHook(previous);
}

void AddRefusalRows(bool AWithAdd) {
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    if (AWithAdd) {
        QTest::newRow("add refused") << false << 200 << LumoAdminUtils::AddRefused;
        QTest::newRow("add failed") << false << 500 << QString();
    }
    QTest::newRow("delete refused") << true << 200 << LumoAdminUtils::DeleteRefused;
    QTest::newRow("delete failed") << true << 500 << QString();
}

void CheckRefusalShown(const QStringList& AMessages, const QString& AMessage) {
    QVERIFY(!AMessages.isEmpty());
    const QString shown = AMessages.last();
    if (!AMessage.isEmpty()) {
        QCOMPARE(shown, AMessage);
        return;
    }
    // Ruling out the confirmation catches a delete that asked its question and then failed without
    // a word.
    QVERIFY2(!shown.isEmpty() && shown != LumoAdminUtils::AddRefused && shown != LumoAdminUtils::DeleteRefused &&
                 shown != QStringLiteral("确认删除？"),
             qPrintable(shown));
}

bool RunRefusedChange(TAdminServer& AServer, const char* APath, platform::TMemTableEh* AList, QAbstractButton* ADelete,
                      const std::function<void()>& AAdd) {
    QFETCH(bool, deleting);
    QFETCH(int, status);
    QFETCH(QString, message);
    AServer.SetChangeAnswer(status, false);
    TLumoPromptScript prompts({IDYES});
    if (deleting) {
        AList->SetBoolean(1, AList->FieldByName(QStringLiteral("selected")), true);
        QTest::mouseClick(ADelete, Qt::LeftButton);
    } else {
        AAdd();
    }
    // Set back before the checks, so a failing one cannot leave later rows with a refusing server.
    AServer.SetChangeAnswer(200);
    // QCOMPARE returns without a value on failure, which a function returning bool does not allow;
    // the lambda gives it a void scope.
    [&] {
        QCOMPARE(AServer.To(APath).size(), 1);
        CheckRefusalShown(prompts.Messages(), message);
        QCOMPARE(AList->RecordCount(), 2);
    }();
    return deleting;
}

// visualRect is in viewport coordinates, so the click goes to the viewport; the cell must be
// scrolled into view.
void ClickCell(QAbstractItemView* AGrid, int ARow, int AColumn) {
    const QRect cell = AGrid->visualRect(AGrid->model()->index(ARow, AColumn));
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, cell.center());
}

nlohmann::ordered_json AdminUserRows(std::initializer_list<int> AIds) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int id : AIds)
        rows.push_back({{"user_id", id},
                        {"user_name", "用户" + std::to_string(id)},
                        {"domain_name", "user" + std::to_string(id)},
                        {"department", "研发部"},
                        {"department_id", 9},
                        {"phone_num", "1"}});
    return rows;
}

void TAdminFixture::Start() {
    Server = std::make_unique<TAdminServer>();
    Host = std::make_unique<QWidget>();
    Host->resize(1000, 700);
    Service = std::make_unique<TLumoLocalFormService>(Host.get());
}

void TAdminFixture::Stop() {
    // Reverse of Start: the service was given the host's pointer, so it goes first.
    Service.reset();
    Host.reset();
    Server.reset();
}
