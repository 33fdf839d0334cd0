#pragma once

#include "shell/frames/LumoConnect.h"

#include <QString>
#include <QStringList>

#include <exception>

// Collects what reaches the Qt boundary while it lives: a handler that raises is stopped where
// Qt calls it, so a test of a failing action looks for the message there instead of an exception.
class TBoundaryCapture {
public:
    TBoundaryCapture() : FPrevious(SetLumoBoundaryHandler(&Record)) { Messages().clear(); }
    ~TBoundaryCapture() { SetLumoBoundaryHandler(FPrevious); }
    TBoundaryCapture(const TBoundaryCapture&) = delete;
    TBoundaryCapture& operator=(const TBoundaryCapture&) = delete;

    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }

private:
    static void Record(const std::exception& e) { Messages() << QString::fromUtf8(e.what()); }
    TLumoBoundaryHandler FPrevious;
};

// The statement's handler raised exactly once, and the exception stopped at the boundary.
#define QVERIFY_RAISED_AT_BOUNDARY(statement)                                                                          \
    do {                                                                                                               \
        TBoundaryCapture boundaryCapture_;                                                                             \
        statement;                                                                                                     \
        QCOMPARE(TBoundaryCapture::Messages().size(), qsizetype(1));                                                   \
    } while (false)
