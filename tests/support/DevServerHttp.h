#pragma once

#include "tools/devserver/LumoDevServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// Requests to the development server over HTTP as the client's base clients send them, for the
// tests that talk to it below the managers: the current API with the token in
// "Authorization-basic", the older one with it in "Access-Token" and in a POST body's "Token".
namespace DevServerHttp {

struct TReply {
    int Status = 0;
    QByteArray Raw; // the body as it came
    nlohmann::ordered_json
        Body; // read as the client reads it: transport text, or plain JSON after a current-API POST's 299
};

// AUser signs in with APassword over the current API; the access token, empty when refused.
QByteArray SignIn(const TLumoDevServer& AServer, const char* AUser, const char* APassword = "demo123");
// The single sign-on server's check of AToken, as the main window asks it before a domain
// sign-in; the user code it answered, empty when it refused.
QString SignOnCheck(const TLumoDevServer& AServer, const QString& AToken);
// A current-API call (APath without the leading "/", as "api/v1/apply/getcard").
TReply Current(const TLumoDevServer& AServer, const QByteArray& AToken, const char* APath,
               const nlohmann::ordered_json& ABody = nlohmann::ordered_json::object(),
               const QByteArray& AMethod = "POST");
// An older-API call (APath as "data/owner/card"); the body's "Token" is set to AToken unless
// ABody carries one.
TReply Older(const TLumoDevServer& AServer, const QByteArray& AToken, const char* APath,
             const nlohmann::ordered_json& ABody = nlohmann::ordered_json::object(),
             const QByteArray& AMethod = "POST");

// The signed-in applicant AApplicantId (AToken his) files a return of his cards ACardIds under
// the form number ANumber, as 退锁申请 submits it; the filed form's apply id, empty when it was
// refused. The form holds the cards until it ends; its product manager's step is step 2.
QString FileReturn(const TLumoDevServer& AServer, const QByteArray& AToken, const QString& ANumber, int AApplicantId,
                   const QList<int>& ACardIds);

// ACount more cards of demo (user 1001) in AServer's store, ids and numbers from AFirst on
// ("HX" and the id), in use in 华东, one product each: the load of the bounds tests.
void AddDemoCards(TLumoDevServer& AServer, long long AFirst, int ACount);

// Every table of AServer's store, every row, as one text: a refused request leaves it as it was.
QByteArray Dump(TLumoDevServer& AServer);

} // namespace DevServerHttp
