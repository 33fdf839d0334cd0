#pragma once

#include "shell/frames/BaseFram.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <memory>

class QAbstractButton;
class QAbstractItemView;

namespace platform {
class TMemTableEh;
}

// The older API as the administration frames use it: roles, the department tree, users by role,
// region grants and the region list, and the user's assistants (kept and changed like the
// server does). Points the session's older API address at itself.
class TAdminServer : public TLoopbackHttpServer {
public:
    using json = nlohmann::ordered_json;
    static constexpr const char* Base = "/Server/LumoWebServer.dll/";

    TAdminServer();

    void SetRoles(const json& ARoles);                 // [{"Name","Id"}]
    void SetSons(int ADepartId, const json& AEntries); // [{"Name","Id"}] under a department
    void SetUsers(const json& ARows, int ATotal);      // rows of "user/dataset"
    void SetGrants(const json& ARows, int ATotal);     // rows of the region-grant list
    void SetCountries(const json& ACountries);         // "data/countyinfo" and the region list
    void SetAssists(const json& AAssists);             // the stored assistants
    // How the changes (role members, region grants, assistants' insert and delete) are answered:
    // with AStatus other than 200 the call fails; otherwise "Result" is AResult.
    void SetChangeAnswer(int AStatus, bool AResult = true);

    QList<TRecordedRequest> To(const char* APath) const; // "data/role", "user/dataset", ...
    json LastBody(const char* APath) const;

private:
    TScriptedReply Handle(const TRecordedRequest& ARequest);
    TScriptedReply HandleAssists(const json& ABody);

    mutable QMutex FLock;
    json FRoles = json::array();
    QMap<int, json> FSons;
    json FUsers = json::array();
    int FUserTotal = 0;
    json FGrants = json::array();
    int FGrantTotal = 0;
    json FCountries = json::array();
    json FAssists = json::array();
    int FNextAssistId = 100;
    int FChangeStatus = 200;
    bool FChangeResult = true;
};

// Rows of "user/dataset" for the ids: "用户<id>", "user<id>", department "研发部" (id 9).
nlohmann::ordered_json AdminUserRows(std::initializer_list<int> AIds);

class QWidget;
class TLumoLocalFormService;

// The server, a host widget and a local frame service, as every administration test needs them.
struct TAdminFixture {
    std::unique_ptr<TAdminServer> Server;
    std::unique_ptr<QWidget> Host;
    std::unique_ptr<TLumoLocalFormService> Service;

    void Start();
    void Stop();
    // A frame of the kind on the host, set up as the main window shows it.
    template <class TFrame> std::unique_ptr<TFrame> Open() const {
        std::unique_ptr<TFrame> frame(CreateFrame<TFrame>(Host.get()));
        frame->UpdateUI();
        return frame;
    }
};

// Runs AExecute with AAnswer called on each modal frame when it is shown (it must leave it).
void AnswerModal(const std::function<void(TBaseFrame*)>& AAnswer, const std::function<void()>& AExecute);
// The columns "deleting", "status" and "message" (empty: the failure's own text) and the rows of
// an add and a delete, each refused by the server (false) and failed (500); without AWithAdd
// only those of a delete.
void AddRefusalRows(bool AWithAdd = true);
// After a refused or failed change: the last message is AMessage, or for an empty AMessage (a
// failed call) a text of its own, not one of the refusals or the confirmation.
void CheckRefusalShown(const QStringList& AMessages, const QString& AMessage);
// Runs the current row of AddRefusalRows against a frame whose list AList shows two rows: the
// server refuses or fails the changes while ADelete (the frame's delete button, the second row
// ticked, the question answered yes) or AAdd (the add through the frame's picker) makes one. Then
// exactly one change went to APath, its message was shown and the list still shows its two rows.
// Returns the row's "deleting".
bool RunRefusedChange(TAdminServer& AServer, const char* APath, platform::TMemTableEh* AList, QAbstractButton* ADelete,
                      const std::function<void()>& AAdd);
// A left click in a grid's cell, as the user makes it.
void ClickCell(QAbstractItemView* AGrid, int ARow, int AColumn);
