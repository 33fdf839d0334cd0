/*
 * Parses the body as JSON and gives up before reading members when it is malformed or not an
 * object; a missing or non-text member reads as empty and so fails the closing test.
 */
#include "shell/mainwindow/LumoSignOnReply.h"

#include <QJsonDocument>
#include <QJsonObject>

bool ParseSignOnReply(const QByteArray& ABody, QString& AUserCode) {
    AUserCode.clear();
    const QJsonDocument document = QJsonDocument::fromJson(ABody);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QString status = object.value(QLatin1String("status")).toString();
    AUserCode = object.value(QLatin1String("usercode")).toString();
    return status == QLatin1String("success") && !AUserCode.isEmpty();
}
