/*
 * Runs the session manager against a registry store and a key file that live in a temporary folder
 * made afresh for each test. Several tests save through one instance, release it and load through
 * the next, so what they compare comes from the store and not from memory. The helpers read and
 * plant stored values directly, past the manager, to check or prepare the raw form. The executable
 * has a second role: with LUMO_SIGNIN_WRITER in its environment, main runs no tests but saves
 * sign-ins in a loop, and concurrentSignInsNeverMix starts two such children.
 */
#include "core/session/LumoSessionManager.h"
#include "core/util/OrvidSysUtils.h"
#include "platform/eventlog/EventLog.h"
#include "platform/protect/Protect.h"
#include "platform/settings/Registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <tuple>

using platform::registry::RootKey;

namespace {

// The key under the current user's root through which the helpers below reach the values the
// manager saves and loads.
const QString kKey = QString::fromLatin1(platform::registry::kLumoKey);

// Gives "<absent>" for a missing value, so that a test can tell it from a value stored as empty
// text.
QString Stored(const QString& name) {
    return platform::registry::ReadString(RootKey::CurrentUser, kKey, name).value_or(QStringLiteral("<absent>"));
}

// Plants a raw value before a load. QVERIFY leaves by a bare return, hence the void result; it
// ends this helper, not the calling test.
void Store(const QString& name, const QString& value) {
    QVERIFY(platform::registry::WriteString(RootKey::CurrentUser, kKey, name, value));
}

// Asks for the instance at every call, so a test may release it and go on with Session() without
// holding a stale pointer.
TLumoSessionManager* Session() { return TLumoSessionManager::Instance(); }

// Every stored value of the key, to compare before and after.
QStringList StoredSignIn() {
    // The order of the names is relied on: unusableKeyLeavesTheStoredSecrets takes the token as
    // element 3 and the time as element 4.
    QStringList values;
    for (const char* name : {"User", "Password", "Login", "Token", "CreateTime"}) {
        const QString text = Stored(QString::fromLatin1(name));
        // Each value is read both as text and as a number, and the number wins where there is one:
        // Login 0 becomes "0" and a time of 77 becomes "77".
        const auto number = platform::registry::ReadDWord(RootKey::CurrentUser, kKey, QString::fromLatin1(name));
        values << (number ? QString::number(*number) : text);
    }
    return values;
}

// The key file damaged in the ways a user's folder can be.
enum TDamage { dmShort, dmEmpty, dmReadableByOthers, dmSymlink };

// Spoils a key file that must already exist. As the checks here return only from this function, a
// failed step is recorded while the calling test runs on.
void Damage(const QString& keyFile, TDamage damage) {
    const QByteArray path = QFile::encodeName(keyFile);
    switch (damage) {
    case dmShort:
    case dmEmpty: {
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Resizing keeps the first 16 bytes of the key or none, so only the length is wrong and
        // not the mode or the kind of file.
        QVERIFY(file.resize(damage == dmShort ? 16 : 0));
        break;
    }
    case dmReadableByOthers:
        QCOMPARE(::chmod(path.constData(), 0644), 0);
        break;
    case dmSymlink:
        // The intact key moves aside and the link points to it, so its content is still right and
        // being a link is the only thing to object to.
        QVERIFY(QFile::rename(keyFile, keyFile + ".real"));
        QVERIFY(QFile::link(keyFile + ".real", keyFile));
        break;
    }
}

// The child process of concurrentSignInsNeverMix: saves the sign-ins of one user 50 times.
int RunSignInWriter(const QString& folder, const QString& user) {
    // The same paths that the parent derives from the shared folder; both writers therefore use
    // one store and one key.
    platform::registry::SetStoreFolders(folder + "/user", folder + "/machine");
    platform::protect::SetKeyFile(folder + "/protect.key");
    for (int round = 0; round < 50; ++round) {
        // Password and token are built from the user name, so a reader can tell from the values
        // alone whether they belong together. The round number serves as the time.
        Session()->SaveLastSignIn(user, "pw-" + user, true, "tok-" + user, quint32(round));
    }
    // The parent checks for this exit code.
    return 0;
}

} // namespace

// Qt Test calls init and cleanup around each test function and each data row. FDir is replaced in
// init, which deletes the folder of the test before, so no row sees values left by another.
class TestLumoSessionManager : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    // The folders and the key file are redirected first and the instance is released last, so the
    // test's first Session() call works on the new places.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        platform::registry::SetStoreFolders(FDir->filePath("user"), FDir->filePath("machine"));
        platform::protect::SetKeyFile(FDir->filePath("protect.key"));
        TLumoSessionManager::ReleaseInstance();
    }
    // The instance goes before the redirections are cleared, so it does not outlive the folders it
    // worked with.
    void cleanup() {
        TLumoSessionManager::ReleaseInstance();
        platform::registry::SetStoreFolders({}, {});
        platform::protect::SetKeyFile({});
    }

    // An empty role set counts as a branch user, which the "none" row of roleIntegerGivesRoleSet
    // shows too.
    void startsSignedOut() {
        QCOMPARE(Session()->UserLoginType(), ultNone);
        QCOMPARE(Session()->AccessToken(), QString());
        QCOMPARE(Session()->UserId(), 0);
        QVERIFY(Session()->UserRoleTypes().IsEmpty());
        QVERIFY(Session()->IsUserBranch());
        QCOMPARE(TLumoSessionManager::Instance(), Session());
    }

    // Bit n of the integer stands for the role with ordinal n: 0x28 is binary 101000, so bits 3
    // and 5 are set. In these rows the user is a branch user exactly when urTrunkUser, bit 3, is
    // missing. The last row also sets bits 20 and 31, which must add no role, even though bit 31
    // makes the integer negative.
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
        // The count is compared as well as the members, since a surplus role would pass the
        // membership checks alone.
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
        // Blanks at both ends and a letter outside ASCII: the text must come back neither trimmed
        // nor re-encoded.
        const QString password = QStringLiteral(" Pa55 wörd ");
        Session()->SaveLastUserInfo(QStringLiteral("zhang.san"), password, remember);
        QCOMPARE(Stored("User"), QStringLiteral("zhang.san"));
        QCOMPARE(platform::registry::ReadDWord(RootKey::CurrentUser, kKey, "Login"), std::optional<quint32>(remember));
        const QString stored = Stored("Password");
        if (remember) {
            QVERIFY(stored.startsWith("P1:"));
            QVERIFY(!stored.contains("Pa55"));
        } else {
            // Stored would give "<absent>" for a missing value, so this demands that the password
            // is present and empty.
            QCOMPARE(stored, QString());
        }

        // What the next start of the program reads back.
        TLumoSessionManager::ReleaseInstance();
        QString user, read;
        // Starts as the opposite of the expected value, so the comparison below holds only if the
        // load really sets it.
        bool autoLogin = !remember;
        QCOMPARE(Session()->LoadLastUserInfo(user, read, autoLogin), remember);
        QCOMPARE(user, QStringLiteral("zhang.san"));
        QCOMPARE(read, remember ? password : QString());
        QCOMPARE(autoLogin, remember);
    }

    // The first save leaves a protected password behind; the second, for the same user, must
    // overwrite it and the automatic login as well.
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
        // Without a non-empty system user name, the comparison with it below would prove little.
        QVERIFY(!GetWindowsUserName().isEmpty());
        // Filled with "x" so that the test notices if the load leaves either text untouched.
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
        // This row and the next expect the same password, one from upper-case and one from
        // lower-case digits, so the case of the digits must not matter.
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
        // No Login value is planted, so the true result rests on the readable password and not on
        // the automatic login flag.
        QVERIFY(Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(read, password);
    }

    // A stored value that cannot be read back counts as no remembered password; it never
    // raises into the login frame's set-up.
    void unreadablePasswordCountsAsNone_data() {
        // The rows fail at different stages of the reading. The last two begin with "P1:", the
        // marker of the protected form, and so cover that form and not the earlier one.
        QTest::addColumn<QString>("stored");
        QTest::newRow("length not a multiple of 4") << "abcde";
        QTest::newRow("not base64") << "!!!!";
        QTest::newRow("base64, not zlib") << QString::fromLatin1(QByteArray("plain text").toBase64());
        QTest::newRow("inner not zlib") << "eJxLyrU08PQoKE4M97QFABm0A+s=";
        QTest::newRow("odd hex length") << "eJxL9aqoSvHwdHd0dPdz9E22BQAuhgUj";
        QTest::newRow("protected, damaged") << "P1:AAAAAAAAAAAAAAAAAAAAAAAAAAAA";
        QTest::newRow("marker only") << "P1:";
    }
    // The user name must still be delivered when the password is unusable, and the "x" in read
    // must be cleared rather than left standing.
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
        // Changing the key file plays the part of another user: the password was protected under
        // protect.key and is now read with a different key path set.
        platform::protect::SetKeyFile(FDir->filePath("another-user.key"));
        QString user, read;
        bool autoLogin = false;
        QVERIFY(!Session()->LoadLastUserInfo(user, read, autoLogin));
        QCOMPARE(read, QString());
    }

    void tokenIsStoredProtected() {
        Session()->SaveUserToken("tok-123");
        // 4000000000 is above the signed 32-bit limit of 2147483647 but fits an unsigned one, so a
        // signed step on the way would show.
        Session()->SaveUserCreateTime(4000000000u);
        QVERIFY(Stored("Token").startsWith("P1:"));
        QVERIFY(!Stored("Token").contains("tok-123"));
        TLumoSessionManager::ReleaseInstance();
        quint32 tick = 0;
        QString token;
        QVERIFY(Session()->LoadUserTokenAndCreateTime(tick, token));
        QCOMPARE(tick, 4000000000u);
        QCOMPARE(token, QStringLiteral("tok-123"));
        // Loading also hands the token to the new instance, which had none after the release.
        QCOMPARE(Session()->AccessToken(), QStringLiteral("tok-123"));
    }

    // The joint save must leave the same stored form as the two separate saves in
    // tokenIsStoredProtected.
    void tokenAndTimeAreStoredTogether() {
        Session()->SaveUserTokenAndCreateTime("tok-456", 4000000001u);
        QVERIFY(Stored("Token").startsWith("P1:"));
        QVERIFY(!Stored("Token").contains("tok-456"));
        TLumoSessionManager::ReleaseInstance();
        quint32 tick = 0;
        QString token;
        QVERIFY(Session()->LoadUserTokenAndCreateTime(tick, token));
        QCOMPARE(tick, 4000000001u);
        QCOMPARE(token, QStringLiteral("tok-456"));
    }

    // Only the token is planted, not its time. The load then returns false and sets the tick from
    // 1 to 0, yet still delivers the token.
    void tokenInTheEarlierClearFormIsRead() {
        Store("Token", "clear-token");
        quint32 tick = 1;
        QString token;
        QVERIFY(!Session()->LoadUserTokenAndCreateTime(tick, token));
        QCOMPARE(tick, 0u);
        QCOMPARE(token, QStringLiteral("clear-token"));
    }

    // An ordinary file stands where a folder is needed, so the store folders below it cannot be
    // created and the writes fail whatever the rights of the user running the test.
    void failedWriteRaises() {
        QFile blocker(FDir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::registry::SetStoreFolders(FDir->filePath("blocker/user"), FDir->filePath("blocker/machine"));
        QVERIFY_THROWS_EXCEPTION(EOSError, Session()->SaveLastUserInfo("u", "p", false));
        QVERIFY_THROWS_EXCEPTION(EOSError, Session()->SaveUserToken("t"));
        // Caught by hand, unlike the two above, because the contents of the exception are checked
        // as well.
        try {
            Session()->SaveUserCreateTime(1);
            QFAIL("no exception");
        } catch (const EOSError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EOSError"));
            QVERIFY(!e.Message().isEmpty());
        }
    }

    // A damaged or unsafe key writes nothing that needs it: the save raises a text for the user
    // naming the key file and the way out, the event log says why, and the key file is not
    // replaced. Remembering on, nothing is written and with the key restored the earlier sign-in
    // reads back; remembering off, what needs no key is written all the same (the user name, the
    // emptied password, Login 0), so the password the user asked to forget never comes back, and
    // only the token and its time stay as they were.
    void unusableKeyLeavesTheStoredSecrets_data() {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("remember");
        const QList<std::tuple<const char*, TDamage, const char*>> damages = {
            {"cut short", dmShort, "holds 16 bytes"},
            {"empty", dmEmpty, "holds 0 bytes"},
            {"mode 0644", dmReadableByOthers, "mode 0644"},
            {"symbolic link", dmSymlink, "symbolic link"}};
        // Four damages, each with remembering on and off, give eight rows. The enum travels as an
        // int, which Qt Test can store without further registration.
        for (const auto& [name, damage, why] : damages) {
            for (const bool remember : {true, false}) {
                QTest::addRow("%s, remember %s", name, remember ? "on" : "off")
                    << int(damage) << QString::fromLatin1(why) << remember;
            }
        }
    }
    void unusableKeyLeavesTheStoredSecrets() {
        QFETCH(int, damage);
        QFETCH(QString, why);
        QFETCH(bool, remember);
        const QString keyFile = FDir->filePath("protect.key");
        // This save also creates the key file, whose bytes are kept below so that the key can be
        // restored at the end.
        Session()->SaveLastSignIn("earlier", "pw-earlier", true, "tok-earlier", 77);
        const QStringList before = StoredSignIn();
        QFile original(keyFile);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray key = original.readAll();
        original.close();
        Damage(keyFile, TDamage(damage));
        // A link is not read through, as that would give the intact key; the other damages keep
        // their bytes for the later check that the file was left alone.
        const QByteArray damaged = QFileInfo(keyFile).isSymLink() ? QByteArray("link") : [&] {
            QFile f(keyFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        }();

        QStringList events;
        platform::eventlog::SetSink([&events](const QString& line) { events << line; });
        // The sink refers to the local list events, so it must be removed on every way out,
        // including the early return of a failed check.
        auto restoreLog = qScopeGuard([] { platform::eventlog::SetSink({}); });
        try {
            Session()->SaveLastSignIn("later", "pw-later", remember, "tok-later", 88);
            QFAIL("the sign-in was saved without a usable key");
        } catch (const ELumoException& e) {
            QVERIFY2(e.Message().contains(keyFile) && e.Message().contains(QStringLiteral("删除")),
                     qPrintable(e.Message()));
        }
        // With remembering on, nothing may change. Otherwise the new user name, an empty password
        // and Login 0 are expected beside the old token and the old time "77".
        const QStringList written = remember ? before
                                             : QStringList({"later", QString(), "0", before.at(3), before.at(4)});
        QCOMPARE(StoredSignIn(), written);
        QVERIFY(!events.isEmpty());
        QVERIFY2(events.first().contains(why), qPrintable(events.first()));
        // The separate saves must refuse in the same way, and the comparison after them shows that
        // none wrote a part of its values.
        QVERIFY_THROWS_EXCEPTION(ELumoException, Session()->SaveUserToken("tok-later"));
        QVERIFY_THROWS_EXCEPTION(ELumoException, Session()->SaveLastUserInfo("later", "pw-later", true));
        QVERIFY_THROWS_EXCEPTION(ELumoException, Session()->SaveUserTokenAndCreateTime("tok-later", 88));
        QCOMPARE(StoredSignIn(), written);

        // Reading: no password (the user signs in by password); a protected one that cannot be
        // read says why.
        events.clear();
        QString user, password;
        bool autoLogin = true;
        QVERIFY(!Session()->LoadLastUserInfo(user, password, autoLogin));
        QCOMPARE(user, remember ? QStringLiteral("earlier") : QStringLiteral("later"));
        // The flag follows the stored Login value even though no password could be read: 1 from
        // the first save, or 0 from the later one.
        QCOMPARE(autoLogin, remember);
        // With remembering off the stored password is empty, so the key is not needed and nothing
        // is logged.
        QCOMPARE(events.isEmpty(), !remember);

        // Never replaced behind the user's back.
        if (TDamage(damage) == dmSymlink) {
            QVERIFY(QFileInfo(keyFile).isSymLink());
            // The link must go first; otherwise the restoring write below would pass through it
            // into the renamed key.
            QVERIFY(QFile::remove(keyFile));
        } else {
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), damaged);
        }
        // The key restored: what was stored before comes back, but never a forgotten password.
        QFile restored(keyFile);
        QVERIFY(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(restored.write(key), key.size());
        restored.close();
        // Truncating a file keeps its mode, so the row with mode 0644 would still be refused; a
        // newly created file gets its mode from the umask.
        QCOMPARE(::chmod(QFile::encodeName(keyFile).constData(), 0600), 0);
        QCOMPARE(Session()->LoadLastUserInfo(user, password, autoLogin), remember);
        QCOMPARE(QStringList({user, password}),
                 remember ? QStringList({"earlier", "pw-earlier"}) : QStringList({"later", QString()}));
        quint32 ticks = 0;
        QString token;
        // The token and its time come from the first save in both modes, since the refused save
        // left them alone.
        QVERIFY(Session()->LoadUserTokenAndCreateTime(ticks, token));
        QCOMPARE(token, QStringLiteral("tok-earlier"));
        QCOMPARE(ticks, 77u);
    }

    // The way out the message names: with the damaged key removed, the next save makes a new one.
    void aRemovedKeyIsMadeAgain() {
        const QString keyFile = FDir->filePath("protect.key");
        Session()->SaveLastSignIn("a", "pw-a", true, "tok-a", 1);
        Damage(keyFile, dmShort);
        // Saving alone does not repair the damaged key; only the removal on the next line lets a
        // new one be made.
        QVERIFY_THROWS_EXCEPTION(ELumoException, Session()->SaveLastSignIn("b", "pw-b", true, "tok-b", 2));
        QVERIFY(QFile::remove(keyFile));
        Session()->SaveLastSignIn("b", "pw-b", true, "tok-b", 2);
        // A complete key has 32 bytes, so dmShort leaves half of one.
        QCOMPARE(QFileInfo(keyFile).size(), 32);
        QString user, password;
        bool autoLogin = false;
        QVERIFY(Session()->LoadLastUserInfo(user, password, autoLogin));
        QCOMPARE(password, QStringLiteral("pw-b"));
    }

    // Two programs saving sign-ins into one home at once: whenever the key is looked at, its user,
    // password and token belong to one sign-in.
    void concurrentSignInsNeverMix() {
        const QString folder = FDir->filePath("shared");
        platform::protect::SetKeyFile(folder + "/protect.key");
        // Protecting something creates the key before the writers start, so both children and this
        // reader share one key instead of racing to make it.
        QVERIFY(!platform::protect::Protect("make the key first").isEmpty());
        // The reader looks at copies: a copy of the store is one consistent moment of it.
        const QString snapshot = FDir->filePath("snapshot");
        QVERIFY(QDir().mkpath(snapshot + "/user"));
        // Only this process reads from the snapshot folder; the children set their own folders
        // below the shared one.
        platform::registry::SetStoreFolders(snapshot + "/user", snapshot + "/machine");
        QList<QProcess*> writers;
        for (const QString user : {"alice", "bob"}) {
            auto* writer = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Folder and user are joined by "|", which main splits again: "/tmp/t/shared|alice"
            // gives "/tmp/t/shared" and "alice".
            env.insert("LUMO_SIGNIN_WRITER", folder + "|" + user);
            writer->setProcessEnvironment(env);
            // Starts this same executable; the variable alone turns it into a writer.
            writer->start(QCoreApplication::applicationFilePath(), {});
            writers << writer;
        }
        const QString live = folder + "/user/registry.ini";
        int looks = 0;
        QStringList mixed;
        const auto look = [&] {
            // QFile::copy does not overwrite, so the previous snapshot has to go first.
            QFile::remove(snapshot + "/user/registry.ini");
            // Until a writer has saved for the first time there is nothing to copy; such a try is
            // not counted as a look.
            if (!QFile::copy(live, snapshot + "/user/registry.ini")) {
                return;
            }
            QString user, password, token;
            bool autoLogin = false;
            quint32 ticks = 0;
            Session()->LoadLastUserInfo(user, password, autoLogin);
            Session()->LoadUserTokenAndCreateTime(ticks, token);
            ++looks;
            // For the user "alice" only "pw-alice" with "tok-alice" fits. An empty password or
            // token counts as mixed too.
            if (password != "pw-" + user || token != "tok-" + user) {
                mixed << user + "/" + password + "/" + token;
            }
        };
        while (std::any_of(writers.begin(), writers.end(),
                           [](QProcess* w) { return w->state() != QProcess::NotRunning; })) {
            look();
            // Waiting runs the event loop, which lets the QProcess objects notice that their
            // children have ended.
            QTest::qWait(1);
        }
        for (QProcess* writer : writers) {
            QVERIFY(writer->state() == QProcess::NotRunning || writer->waitForFinished(30000));
            QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer->exitCode(), 0);
        }
        // One more look after both have finished, so at least one counts even if the writers were
        // too quick for the loop.
        look();
        QVERIFY(looks > 0);
        QVERIFY2(mixed.isEmpty(), qPrintable(mixed.mid(0, 5).join(", ")));
    }

    // Each field starts with a value other than its cleared one, so the reset is visible. The
    // access token and the last server are not part of the user and must survive it.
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

int main(int argc, char** argv) {
    // Checked before any test object exists, because a child that ran the tests would start
    // further children in turn.
    if (const QString writer = qEnvironmentVariable("LUMO_SIGNIN_WRITER"); !writer.isEmpty()) {
        QCoreApplication app(argc, argv);
        return RunSignInWriter(writer.section('|', 0, 0), writer.section('|', 1));
    }
    QCoreApplication app(argc, argv);
    TestLumoSessionManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_LumoSessionManager.moc"
