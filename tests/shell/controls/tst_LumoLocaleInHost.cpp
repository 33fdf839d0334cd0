// Inside a host that already translates Qt's texts, the module leaves the host's translation in
// charge.
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>
#include <QtTest>

namespace {
// Stands in for a host's translation with wording that differs from the module's 确定 and 取消, so the
// texts on the buttons tell which translator answered. An empty result means "not found" and lets
// Qt ask the next translator.
class THostTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QPlatformTheme") != 0)
            return {};
        if (qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("好的");
        if (qstrcmp(sourceText, "Cancel") == 0)
            return QStringLiteral("算了");
        return {};
    }
    // A translator that has loaded no file reports itself empty, and installTranslator then
    // returns false, which would fail the first check of the test.
    bool isEmpty() const override { return false; }
};
} // namespace

class TestLumoLocaleInHost : public QObject {
    Q_OBJECT

private slots:
    void hostTranslationStays() {
        THostTranslator host;
        // The host's translator must be in place before the module's install, since that is the
        // situation under test.
        QVERIFY(QCoreApplication::installTranslator(&host));
        InstallLumoLocale();
        QStringList texts;
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            if (auto* box = qobject_cast<QMessageBox*>(prompt.Dialog))
                for (QAbstractButton* button : box->buttons())
                    texts << button->text();
            return IDOK;
        });
        RunMessageBox(QStringLiteral("消息"), QStringLiteral("提示"), MB_OKCANCEL);
        SetPromptHandler(previous);
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("好的"), QStringLiteral("算了")}));
        // Only the texts are left to the host: the default locale still becomes Chinese.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCoreApplication::removeTranslator(&host);
    }
};

QTEST_MAIN(TestLumoLocaleInHost)
#include "tst_LumoLocaleInHost.moc"
