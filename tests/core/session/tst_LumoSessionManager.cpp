#include "core/session/LumoSessionManager.h"
#include "core/util/OrvidSysUtils.h"
#include "platform/protect/Protect.h"
#include "platform/settings/Registry.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::registry::RootKey;

namespace {

const QString kKey = QString::fromLatin1(platform::registry::kLumoKey);

QString Stored(const QString& name) {
    return platform::registry::ReadString(RootKey::CurrentUser, kKey, name).value_or(QStringLiteral("<absent>"));
}

void Store(const QString& name, const QString& value) {
    QVERIFY(platform::registry::WriteString(RootKey::CurrentUser, kKey, name, value));
}

TLumoSessionManager* Session() { return TLumoSessionManager::Instance(); }

} // namespace

class TestLumoSessionManager : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
        platform::protect::SetKeyFile(FDir->filePath("protect.key"));
        TLumoSessionManager::ReleaseInstance();
    }
    void cleanup() {
        TLumoSessionManager::ReleaseInstance();
        platform::registry::SetStoreFolders({}, {});
        platform::protect::SetKeyFile({});
    }

    void startsSignedOut() {
        QCOMPARE(Session()->UserLoginType(), ultNone);
        QCOMPARE(Session()->AccessToken(), QString());
        QCOMPARE(Session()->UserId(), 0);
        QVERIFY(Session()->UserRoleTypes().IsEmpty());
        QVERIFY(Session()->IsUserBranch());
        QCOMPARE(TLumoSessionManager::Instance(), Session());
    }

    void roleIntegerGivesRoleSet_data() {
        QTest::addColumn<int>("wire");
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<bool>("branch");
        QTest::newRow("bits 3 and 5") << 0x28 << QList<int>{urTrunkUser, urBranchSendCardUser} << false;
        QTest::newRow("none") << 0 << QList<int>{} << true;
        QTest::newRow("first and last") << (1 | 1 << 16) << QList<int>{urApplior, urBranchUser} << true;
        QTest::newRow("higher bits dropped") << (1 << 3 | 1 << 20 | int(1u << 31)) << QList<int>{urTrunkUser} << false;
    }
    void roleIntegerGivesRoleSet() {
        QFETCH(int, wire);
        QFETCH(QList<int>, roles);
        QFETCH(bool, branch);
        Session()->SetUserRoleTypes(wire);
        QCOMPARE(Session()->UserRoleTypes().Count(), roles.size());
        for (int role : roles) {
            QVERIFY(Session()->UserRoleTypes().Contains(TLumoUserRoleType(role)));
        }
        QCOMPARE(Session()->IsUserBranch(), branch);
    }

    void remembersThePasswordOnlyProtected_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember on") << true;
        QTest::newRow("remember off") << false;
    }
    void remembersThePasswordOnlyProtected() {
        QFETCH(bool, remember);
        const QString password = QStringLiteral(" Pa55 wörd ");
        Session()->SaveLastUserInfo(QStringLiteral("zhang.san"), password, remember);
        QCOMPARE(Stored("User"), QStringLiteral("zhang.san"));
        QCOMPARE(platform::registry::ReadDWord(RootKey::CurrentUser, kKey, "Login"), std::optional<quint32>(remember));
        const QString stored = Stored("Password");
        if (remember) {
            QVERIFY(stored.startsWith("P1:"));
            QVERIFY(!stored.contains("Pa55"));
        } else {
            QCOMPARE(stored, QString());
        }

        // What the next start of the program reads back.
        TLumoSessionManager::ReleaseInstance();
        QString user, read;
        bool autoLogin = !remember;
        QCOMPARE(Session()->LoadLastUserInfo(user, read, autoLogin), remember);
        QCOMPARE(user, QStringLiteral("zhang.san"));
        QCOMPARE(read, remember ? password : QString());
        QCOMPARE(autoLogin, remember);
    }

    void turningRememberOffForgetsThePassword() {
        Session()->SaveLastUserInfo("li.si", "secret", true);
        Session()->SaveLastUserInfo("li.si", "secret", false);
        QString user, read;
        bool autoLogin = true;
        QVERIFY(!Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(read, QString());
        QVERIFY(!autoLogin);
    }

    void nothingStoredYet() {
        QVERIFY(!GetWindowsUserName().isEmpty());
        QString user = "x", read = "x";
        bool autoLogin = true;
        QVERIFY(!Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(user, GetWindowsUserName());
        QCOMPARE(read, QString());
        QVERIFY(!autoLogin);
    }

    // Values as an earlier version wrote them: hexadecimal text of the password's bytes,
    // deflated, Base64, deflated, Base64.
    void readsTheEarlierStoredPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        QTest::newRow("digits") << "eJxL9Sqv8guJBGJfI78qTyCdXOGb5Wjk5xJZ6Zce6ehdHunqEmhrCwAgXA2L"
                                << "Secret 123";
        QTest::newRow("blanks kept") << "eJxL9Sqv8s1yNPZ18TVIyQo09stKNgLx/Yx9q/yqPKt8QzwdHV2MS5wC8m0BQPkODA=="
                                     << " pa:ss word ";
        QTest::newRow("upper-case hex") << "eJxL9SqvSgkJMvbzSDZMrvKrckx39DUu90oDAGjnCD0="
                                        << "Zz~ok";
        QTest::newRow("lower-case hex") << "eJxL9SqvCgkJCvBztTAMrvLzcUx3DNAv99EHAGR7B6g="
                                        << "Zz~ok";
    }
    void readsTheEarlierStoredPassword() {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        Store("User", "wang.wu");
        Store("Password", stored);
        QString user, read;
        bool autoLogin = false;
        QVERIFY(Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(read, password);
    }

    // A stored value that cannot be read back counts as no remembered password; it never
    // raises into the login frame's set-up.
    void unreadablePasswordCountsAsNone_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("length not a multiple of 4") << "abcde";
        QTest::newRow("not base64") << "!!!!";
        QTest::newRow("base64, not zlib") << QString::fromLatin1(QByteArray("plain text").toBase64());
        QTest::newRow("inner not zlib") << "eJxLyrU08PQoKE4M97QFABm0A+s=";
        QTest::newRow("odd hex length") << "eJxL9aqoSvHwdHd0dPdz9E22BQAuhgUj";
        QTest::newRow("protected, damaged") << "P1:AAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        QTest::newRow("marker only") << "P1:";
    }
    void unreadablePasswordCountsAsNone() {
        QFETCH(QString, stored);
        Store("User", "zhao.liu");
        Store("Password", stored);
        QString user, read = "x";
        bool autoLogin = false;
        QVERIFY(!Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(user, QStringLiteral("zhao.liu"));
        QCOMPARE(read, QString());
    }

    void passwordProtectedForAnotherUserIsNotRead() {
        Session()->SaveLastUserInfo("a", "secret", true);
        platform::protect::SetKeyFile(FDir->filePath("another-user.key"));
        QString user, read;
        bool autoLogin = false;
        QVERIFY(!Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(read, QString());
    }

    void tokenIsStoredProtected() {
        Session()->SaveUserToken("tok-123");
        Session()->SaveUserCreateTime(4000000000u);
        QVERIFY(Stored("Token").startsWith("P1:"));
        QVERIFY(!Stored("Token").contains("tok-123"));
        TLumoSessionManager::ReleaseInstance();
        quint32 tick = 0;
        QString token;
        QVERIFY(Session()->LoadUserTokenAndCreateTime(tick, token));
        QCOMPARE(tick, 4000000000u);
        QCOMPARE(token, QStringLiteral("tok-123"));
        QCOMPARE(Session()->AccessToken(), QStringLiteral("tok-123"));
    }

    void tokenInTheEarlierClearFormIsRead() {
        Store("Token", "clear-token");
        quint32 tick = 1;
        QString token;
        QVERIFY(!Session()->LoadUserTokenAndCreateTime(tick, token));
        QCOMPARE(tick, 0u);
        QCOMPARE(token, QStringLiteral("clear-token"));
    }

    void failedWriteRaises() {
        QFile blocker(FDir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::registry::SetStoreFolders(FDir->filePath("blocker/user"), FDir->filePath("blocker/machine"));
        QVERIFY_THROWS_EXCEPTION(EOSError, Session()->SaveLastUserInfo("u", "p", false));
        QVERIFY_THROWS_EXCEPTION(EOSError, Session()->SaveUserToken("t"));
        try {
            Session()->SaveUserCreateTime(1);
            QFAIL("no exception");
        } catch (const EOSError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EOSError"));
            QVERIFY(!e.Message().isEmpty());
        }
    }

    void resetClearsTheSignedInUser() {
        auto* s = Session();
        s->SetSessionId("sid");
        s->SetUserId(7);
        s->SetUserRoleTypes(0x28);
        s->SetUserModelRights(0xff);
        s->SetUserName("name");
        s->SetUserLoginType(ultUserPass);
        s->SetAccessToken("kept");
        s->SetLastServer("http://kept:81/x/");
        s->ResetUserInfo();
        QCOMPARE(s->SessionId(), QString());
        QCOMPARE(s->UserId(), 0);
        QVERIFY(s->UserRoleTypes().IsEmpty());
        QCOMPARE(s->UserModelRights(), 0);
        QCOMPARE(s->UserName(), QString());
        QCOMPARE(s->UserLoginType(), ultNone);
        QCOMPARE(s->AccessToken(), QStringLiteral("kept"));
        QCOMPARE(s->LastServer(), QStringLiteral("http://kept:81/x/"));
    }
};

QTEST_GUILESS_MAIN(TestLumoSessionManager)
#include "tst_LumoSessionManager.moc"
