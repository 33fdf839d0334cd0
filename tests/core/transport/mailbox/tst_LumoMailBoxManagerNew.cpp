/*
 * Checks the mailbox manager against a loopback server: the exact JSON it posts, and how a reply
 * ends up in a table and two counters. Each test builds its own server and manager, scripts a
 * reply where the result matters, makes the call and then looks at the last recorded request or at
 * the table. The two column lists are shared: they create the table's fields and later name the
 * cells to compare.
 */
#include "tests/core/transport/query/ManagerTestSupport.h"

#include "core/transport/mailbox/LumoMailBoxManagerNew.h"
#include "core/transport/mailbox/LumoMailIntfs.h"

#include <QtTest>

using nlohmann::ordered_json;

namespace {

// The order counts: mailTable compares the i-th expected text with the i-th column here. The
// number columns below work the same way.
const char* const kTextColumns[] = {"topic",       "code", "create_time", "apply_id", "id", "next_approval_names",
                                    "applior_name"};
const char* const kNumberColumns[] = {"readed",        "apply_type_id", "workflow_num",    "apply_state_id",
                                      "process_state", "workflow_type", "apply_child_type"};

void AddMailColumns(platform::TMemTableEh& ATable) {
    for (const char* name : kTextColumns)
        ATable.AddField(name, platform::ftString);
    // "readed" is an integer column, so the reply's true and false are read back as 1 and 0.
    for (const char* name : kNumberColumns)
        ATable.AddField(name, platform::ftInteger);
}

} // namespace

class TestLumoMailBoxManagerNew : public QObject {
    Q_OBJECT
private slots:
    void searchRequest_data() {
        QTest::addColumn<TTLumoProcessStateTypeSet>("states");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << TTLumoProcessStateTypeSet{} << "";
        // Each state is written as its number followed by a comma, the last one included; an empty
        // set gives an empty string.
        QTest::newRow("0, 1 and 3") << TTLumoProcessStateTypeSet{pstInApproval, pstTempStore, pstSubmit} << "0,1,3,";
        QTest::newRow("all") << TTLumoProcessStateTypeSet::All() << "0,1,2,3,4,5,6,7,";
    }
    void searchRequest() {
        QFETCH(TTLumoProcessStateTypeSet, states);
        QFETCH(QString, text);
        TManagerTestServer server;
        TLumoMailBoxManagerNew manager(server.CurrentHost(), server.Port());
        // Filled by position, so a field inserted in the struct shifts everything after it. Here
        // 2, 1 and 3 are sent as ApplyType, ApplyChildType and ApplyState.
        TLumoMailInfoSearchConditionInfo filter{"topic", "2024-01-01", "2024-01-31", "F-1",       2, 1, "甲",
                                                3,       states,       "2023-12-01", "2023-12-31"};
        platform::TMemTableEh table;
        AddMailColumns(table);
        // No reply is scripted in this test; only the request is examined, and the counters are
        // there because the call needs them.
        int total = 0, pending = 0;
        manager.GetMailInformation(5, mtInBox, 2, 30, filter, table, total, pending);
        const TRecordedRequest got = server.LastRequest();
        QCOMPARE(got.Method, QByteArray("POST"));
        QCOMPARE(got.Path, QByteArray("/api/v1/mail/search"));
        QCOMPARE(got.Header("Authorization-basic"), QByteArray("tok-7"));
        // ordered_json keeps fields in the order they are inserted. The mail type is sent as a
        // number, with mtInBox as 1.
        ordered_json expected = {{"UserId", 5},
                                 {"MailType", 1},
                                 {"CurrentPage", 2},
                                 {"RecordCountPerPage", 30},
                                 {"MailTopic", "topic"},
                                 {"MailCreateBeginDate", "2024-01-01"},
                                 {"MailCreateEndDate", "2024-01-31"},
                                 {"ApplyCode", "F-1"},
                                 {"ApplyType", 2},
                                 {"ApplyChildType", 1},
                                 {"ApplyApplicant", "甲"},
                                 {"ApplyState", 3},
                                 {"ProcessStateList", text.toStdString()},
                                 {"ApplyCreateBeginDate", "2023-12-01"},
                                 {"ApplyCreateEndDate", "2023-12-31"}};
        QCOMPARE(BodyText(got), JsonText(expected.dump().c_str()));
    }

    void idsAndReadState_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << QStringList{"12", "15"} << "12,15";
        QTest::newRow("none") << QStringList{} << "";
        // An id with a space, a quote or a comma is put in quotes, and a quote inside it is
        // doubled: c"d becomes "c""d". Plain ids such as g stay bare.
        QTest::newRow("quoted") << QStringList{"a b", "c\"d", "e,f", "g"} << "\"a b\",\"c\"\"d\",\"e,f\",g";
    }
    void idsAndReadState() {
        QFETCH(QStringList, ids);
        QFETCH(QString, text);
        TManagerTestServer server;
        TLumoMailBoxManagerNew manager(server.CurrentHost(), server.Port());
        server.AnswerTransport("/api/v1/mail/delete", {{"Result", true}});
        QVERIFY(manager.DeleteMailByIds(ids, mtNotificationBox));
        QCOMPARE(server.LastRequest().Path, QByteArray("/api/v1/mail/delete"));
        QCOMPARE(BodyText(server.LastRequest()),
                 JsonText(ordered_json({{"Ids", text.toStdString()}, {"MailType", 3}}).dump().c_str()));
        // The way back: the joined text must split into the same list. For the empty row that
        // means no ids at all, not one empty id.
        QStringList back;
        LumoDataIntfsNew::TLumoDeleteMailByIdsRequest request;
        request.SetIds(text);
        request.SaveMailIds(back);
        QCOMPARE(back, ids);

        // No answer is set for this path and the call returns false, yet the request has been
        // sent. Its key is spelled "MailID".
        QVERIFY(!manager.SetMailReadedState(44));
        QCOMPARE(server.LastRequest().Path, QByteArray("/api/v1/mail/readed"));
        QCOMPARE(BodyText(server.LastRequest()), JsonText(R"({"MailID":44})"));
    }

    // The table is refilled only after a complete reply; a failed call keeps rows and counts.
    void mailTable() {
        TManagerTestServer server;
        TLumoMailBoxManagerNew manager(server.CurrentHost(), server.Port());
        platform::TMemTableEh table;
        AddMailColumns(table);
        // One existing row and counters of -1 make any change by the failed call visible.
        table.SetText(table.AppendRow(), table.FieldByName("topic"), "old");
        int total = -1, pending = -1;
        // A 299 carries the error object, as plain JSON for a POST of the current API, and the
        // manager passes the resulting exception on to its caller.
        server.Answer("/api/v1/mail/search", 299, R"({"code":"1","message":"m"})");
        QVERIFY_THROWS_EXCEPTION(ELumoException,
                                 manager.GetMailInformation(5, mtInBox, 1, 20, {}, table, total, pending));
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(total, -1);
        QCOMPARE(pending, -1);

        // Names differ between reply and table, for example UserProcessState goes to
        // "process_state". "Name" has no column in the table.
        const ordered_json mail = {{"Id", "m1"},
                                   {"Topic", "主题"},
                                   {"Code", "F-9"},
                                   {"Name", "not shown"},
                                   {"Readed", true},
                                   {"ApplyType", 4},
                                   {"ApplyId", "A9"},
                                   {"WorkFlowNum", 2},
                                   {"WorkFlowType", 13},
                                   {"ApplyState", 2},
                                   {"UserProcessState", 3},
                                   {"NextApprovalNames", "乙;丙"},
                                   {"CreateTime", "2024-01-02 03:04"},
                                   {"AppliorName", "甲"},
                                   {"ApplyChildType", 1}};
        // The second mail differs only in Readed, so the check on row 1 further down shows that
        // each row gets its own values.
        ordered_json unread = mail;
        unread["Readed"] = false;
        // RecordCount is 12 although only two mails are sent, so the total must come from the
        // reply and not from the number of rows.
        server.AnswerTransport("/api/v1/mail/search",
                               {{"dataList", {mail, unread}}, {"RecordCount", 12}, {"NotApprovalCount", 3}});
        manager.GetMailInformation(5, mtInBox, 1, 20, {}, table, total, pending);
        QCOMPARE(total, 12);
        QCOMPARE(pending, 3);
        QCOMPARE(table.RecordCount(), 2);
        const QStringList texts{"主题", "F-9", "2024-01-02 03:04", "A9", "m1", "乙;丙", "甲"};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(table.AsString(0, QString(kTextColumns[i])), texts[i]);
        // In the order of kNumberColumns: the 1 in front is Readed, the 13 is WorkFlowType and the
        // last 1 is ApplyChildType.
        const QList<qint64> numbers{1, 4, 2, 2, 3, 13, 1};
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(table.AsInteger(0, QString(kNumberColumns[i])), numbers[i]);
        QCOMPARE(table.AsInteger(1, "readed"), 0);

        // An empty list is still a complete reply, so the two rows are removed. The pending count
        // becomes 1 even though the table is empty.
        server.AnswerTransport("/api/v1/mail/search",
                               {{"dataList", ordered_json::array()}, {"RecordCount", 0}, {"NotApprovalCount", 1}});
        manager.GetMailInformation(5, mtInBox, 1, 20, {}, table, total, pending);
        QVERIFY(table.IsEmpty());
        QCOMPARE(total, 0);
        QCOMPARE(pending, 1);
    }
};

// The manager and the table are used without any window, so a QCoreApplication is enough here.
QTEST_GUILESS_MAIN(TestLumoMailBoxManagerNew)
#include "tst_LumoMailBoxManagerNew.moc"
