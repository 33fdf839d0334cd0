#pragma once

#include "shell/controls/PageControlFram.h"
#include "tests/support/BoundaryCapture.h"
#include "tests/support/RefusingPort.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// A server of its own for one frame, whose page queries it then fails the three ways a server
// fails them: its error object (299), an HTTP error (500), or no server at all (the connection
// refused). A test points the frame's managers at it before it makes the frame:
//
//   TPageQueryFailureServer local;
//   local.Server().AnswerTransport(path, firstPages);
//   ... point the frame's API at local.Server(), make the frame, move to page 2 ...
//   local.Fail(failure, path);
//
// Answers scripted through Serve are kept, so that Recover can have the server answer them again
// (on the same port after a refused connection).
class TPageQueryFailureServer {
public:
    enum TFailure { fErrorObject, fHttpError, fRefused };

    TPageQueryFailureServer() : FServer(std::make_unique<TLoopbackHttpServer>()), FPort(FServer->Port()) {}

    // The rows of a _data() table, in the column "failure".
    static void AddRows() {
        QTest::addColumn<int>("failure");
        QTest::newRow("299 error object") << int(fErrorObject);
        QTest::newRow("500") << int(fHttpError);
        QTest::newRow("refused connection") << int(fRefused);
    }

    TLoopbackHttpServer& Server() { return *FServer; }
    quint16 Port() const { return FPort; }

    // Answers the path with the transport text of AReply, now and after Recover.
    void Serve(const QByteArray& APath, const nlohmann::ordered_json& AReply) {
        FServed.emplace_back(APath, AReply);
        FServer->AnswerTransport(APath, AReply);
    }

    // From now on every query of the path fails; a refused connection takes the server away and
    // holds its port, so that no server of a parallel test answers on it instead.
    void Fail(int AFailure, const QByteArray& APath) {
        switch (AFailure) {
        case fErrorObject:
            FServer->Answer(APath, TScriptedReply::Raw(299, R"({"code":"1001","message":"查询失败"})"));
            break;
        case fHttpError:
            FServer->Answer(APath, 500);
            break;
        default: {
            const quint16 port = FServer->Port();
            FServer.reset();
            FRefusing = std::make_unique<TRefusingPort>(port);
            break;
        }
        }
    }

    // The server answers what Serve gave it again; after a refused connection a new server on
    // the same port does.
    void Recover() {
        if (FRefusing) {
            FRefusing.reset();
            TLoopbackHttpServer::TOptions options;
            options.Port = FPort;
            FServer = std::make_unique<TLoopbackHttpServer>(options);
        }
        for (const auto& [path, reply] : FServed)
            FServer->AnswerTransport(path, reply);
    }

private:
    std::unique_ptr<TLoopbackHttpServer> FServer;
    quint16 FPort;
    std::unique_ptr<TRefusingPort> FRefusing; // the server's port, once it is taken away
    std::vector<std::pair<QByteArray, nlohmann::ordered_json>> FServed;
};

// What the pager shows a person: the page in its box, its totals, and which page buttons work.
inline QStringList PagerShows(TPageControlFrame* APager) {
    QString buttons;
    for (QAction* a : {APager->acFirst(), APager->acPrevious(), APager->acNextPage(), APager->acLastPage()})
        buttons += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return {APager->edtPageIndex()->text(), APager->lbPage2()->text(), buttons};
}

// The frame on the screen, large enough to lay its pager out, and the pager's button of that name
// ("btnNextPage", "btnFirst" ...) for a test to click.
inline QAbstractButton* ShownPagerButton(QWidget* AFrame, TPageControlFrame* APager, const char* AName) {
    AFrame->resize(1100, 700);
    AFrame->show();
    AFrame->window()->show();
    if (!QTest::qWaitForWindowExposed(AFrame->window()))
        return nullptr;
    return APager->findChild<QAbstractButton*>(QString::fromLatin1(AName));
}

// What a person sees of a page query that fails: with the frame on page 1 of 45 records at 20 a
// page, a click on "next page" shows page 2; the server then fails the next page the given way and
// a second click reaches the handler once, leaves the page table empty (ARows) and the pager as
// it was on page 2.
inline void CheckFailedPageKeepsThePager(QWidget* AFrame, TPageControlFrame* APager, const std::function<int()>& ARows,
                                         TPageQueryFailureServer& AServer, int AFailure, const QByteArray& APath) {
    QAbstractButton* next = ShownPagerButton(AFrame, APager, "btnNextPage");
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    const QStringList before = PagerShows(APager);
    QCOMPARE(before, (QStringList{"2", QStringLiteral("页，共 3 页 45 条"), "1111"}));
    AServer.Fail(AFailure, APath);
    QVERIFY_RAISED_AT_BOUNDARY(QTest::mouseClick(next, Qt::LeftButton));
    QCOMPARE(ARows(), 0);
    QCOMPARE(PagerShows(APager), before);
}

// After CheckFailedPageKeepsThePager: once the server answers again, the same click shows page 3.
inline void CheckFailedPageAnswersAgain(QWidget* AFrame, TPageControlFrame* APager, const std::function<int()>& ARows,
                                        TPageQueryFailureServer& AServer, int AFailure, const QByteArray& APath) {
    CheckFailedPageKeepsThePager(AFrame, APager, ARows, AServer, AFailure, APath);
    if (QTest::currentTestFailed())
        return;
    AServer.Recover();
    QAbstractButton* next = APager->findChild<QAbstractButton*>(QStringLiteral("btnNextPage"));
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(PagerShows(APager), (QStringList{"3", QStringLiteral("页，共 3 页 45 条"), "1100"}));
    QVERIFY(ARows() > 0);
}
