#pragma once

#include <QByteArray>
#include <QString>

// The single sign-on server's answer to a token check: a JSON object whose "status" is
// "success" and whose "usercode" names the user. True only for such an answer with a non-empty
// user code, which goes to AUserCode (cleared otherwise).
bool ParseSignOnReply(const QByteArray& ABody, QString& AUserCode);
