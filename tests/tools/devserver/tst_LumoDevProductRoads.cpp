// The products on a card follow a product form walked through the client's frames: a head-office
// applicant picks one of his experience cards, adds products and removes one in the product
// picker, files the form, and the README's approvers agree each at their step (lisi, zhouba for
// 外部体验锁, sunqi); the card's products as the picker gets them and its count in 加密锁查询 are
// then the form's. A rejected or withdrawn form leaves them as they were.
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "modules/apply/product/ProductApplyFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "modules/query/CardQueryFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

namespace {

constexpr int kExperienceCard = 105009; // zhangsan's third card: 外部体验锁, three sample products

// In the user picker, the user signed in as ADomainName made current and confirmed.
TModalScript::TStep PickUser(const QString& ADomainName) {
    return [ADomainName](TBaseFrame* AFrame) {
        auto* picker = qobject_cast<TUserSelectFrame*>(AFrame);
        QVERIFY(picker);
        int found = -1;
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            if (picker->mtUser()->AsString(row, QStringLiteral("domain_name")) == ADomainName)
                found = row;
        QStringList listed;
        for (int row = 0; row < picker->mtUser()->RecordCount(); ++row)
            listed << picker->mtUser()->AsString(row, QStringLiteral("domain_name"));
        QVERIFY2(found >= 0, qPrintable(ADomainName + QStringLiteral(" not in ") + listed.join(',')));
        const QRect cell = picker->dgUser()->visualRect(picker->dgUser()->model()->index(found, 2));
        QTest::mouseClick(picker->dgUser()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(picker->dgUser()->currentIndex().row(), found);
        picker->acOk()->trigger();
    };
}

int RowOfCode(const platform::TMemTableEh& ATable, const QString& ACode) {
    for (int row = 0; row < ATable.RecordCount(); ++row)
        if (ATable.AsString(row, QStringLiteral("product_code")) == ACode)
            return row;
    return -1;
}

// In the product picker: the first two products of the catalogue's first page clicked and added,
// the card's P3002 ticked and removed, then confirmed; AAdded gets the codes of the two.
void AddTwoRemoveOne(TBaseFrame* AFrame, QStringList& AAdded) {
    auto* picker = qobject_cast<TProductSelectFrame*>(AFrame);
    QVERIFY(picker && picker->mtProduct()->RecordCount() >= 2);
    QCOMPARE(picker->AllRightProducts().size(), 3); // the card's own
    for (int row = 0; row < 2; ++row) {
        const QRect cell = picker->dgProduct()->visualRect(picker->dgProduct()->model()->index(row, 3));
        QTest::mouseClick(picker->dgProduct()->viewport(), Qt::LeftButton, {}, cell.center());
        AAdded << picker->mtProduct()->AsString(row, QStringLiteral("product_code"));
    }
    QCOMPARE(picker->LeftSelectProducts().size(), 2);
    picker->acAdd()->trigger();
    QCOMPARE(picker->AllRightProducts().size(), 5);
    const int removed = RowOfCode(*picker->mtProductSelect(), QStringLiteral("P3002"));
    QVERIFY(removed >= 0);
    const QRect check = picker->dgProductSelect()->visualRect(picker->dgProductSelect()->model()->index(removed, 0));
    QTest::mouseClick(picker->dgProductSelect()->viewport(), Qt::LeftButton, {}, check.center());
    QVERIFY(picker->mtProductSelect()->AsBoolean(removed, 0));
    picker->acRemove()->trigger();
    QCOMPARE(picker->AllRightProducts().size(), 4);
    picker->acConfirm()->trigger();
}

QStringList Codes(const QList<TLumoProductInfo>& AProducts) {
    QStringList codes;
    for (const TLumoProductInfo& product : AProducts)
        codes << product.ProductCode;
    codes.sort();
    return codes;
}

} // namespace

class TestLumoDevProductRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerFrames> FBench;
    QStringList FAdded; // the products the filed form adds

    void SignIn(const QString& AUser) { FBench->SignIn(AUser); }

    std::unique_ptr<TProductApplyFrame> NewForm() {
        auto* context = new TProductApplyFrameContext;
        context->SetFreeOnRelease(true);
        auto frame = FBench->Open<TProductApplyFrame>(context);
        frame->resize(1100, 800);
        frame->show();
        return frame;
    }

    // A new form of the signed-in user with his experience card picked, as the card picker offers it.
    std::unique_ptr<TProductApplyFrame> FormWithTheCard() {
        auto frame = NewForm();
        frame->cbCardUse()->setCurrentIndex(frame->cbCardUse()->findText(QStringLiteral("外部体验锁")));
        frame->acMainUpdate();
        {
            TModalScript overlays({PickOwnCard(kExperienceCard)});
            frame->acAdd()->trigger();
        }
        return frame;
    }

    // The products of the experience card as the product form gets them when the card is picked.
    QList<TLumoProductInfo> PickedProducts() {
        auto frame = FormWithTheCard();
        if (frame->CardList().size() != 1 || frame->CardList()[0].CardId != kExperienceCard)
            return {};
        return frame->CardList()[0].Products;
    }

    // The card's product count as 加密锁查询 lists it.
    int QueriedCount() {
        auto frame = FBench->Open<TCardQueryFrame>();
        frame->acSearch()->trigger();
        for (int row = 0; row < frame->mtCards()->RecordCount(); ++row)
            if (frame->mtCards()->AsInteger(row, QStringLiteral("id")) == kExperienceCard)
                return int(frame->mtCards()->AsInteger(row, QStringLiteral("product_count")));
        return -1;
    }

    // zhangsan (head office) files a form for his experience card with two products added and
    // P3002 removed; the apply id the approvers' mails open, empty when filing failed.
    QString FileForm() {
        SignIn(QStringLiteral("zhangsan"));
        auto frame = FormWithTheCard();
        if (frame->mtCards()->RecordCount() != 1)
            return {};
        {
            TModalScript overlays({[this](TBaseFrame* AFrame) { AddTwoRemoveOne(AFrame, FAdded); }});
            frame->dgCardsColumns5EditButtonDown(0);
            if (!overlays.Done())
                return {};
        }
        if (frame->mtCards()->AsInteger(0, TProductApplyFrame::colProductCount) != 4)
            return {};
        {
            TModalScript overlays({PickUser(QStringLiteral("lisi")), PickUser(QStringLiteral("zhouba"))});
            frame->PickDepartmentManager();
            frame->acMainUpdate();
            frame->PickManager();
        }
        frame->memApplyReason()->setPlainText(QStringLiteral("客户加购两个产品"));
        TLumoPromptScript prompts;
        frame->acSubmit()->trigger();
        if (prompts.Messages() != QStringList{QStringLiteral("提交成功")})
            return {};
        QString applyId;
        LumoFormApplyManagerNew::TLumoFormApplyNewManager manager;
        manager.GetApplyIdByFormNumber(atProductApply, frame->ApplyContext().FormNumber, applyId);
        return applyId;
    }

    // AUser opens the form at step AStep, as the mail links it, and agrees or rejects; the prompts.
    QStringList Decide(const QString& AApplyId, const QString& AUser, int AStep, bool AAgree) {
        SignIn(AUser);
        auto frame = FBench->OpenForm<TProductApplyFrame, TProductApplyFrameContext>(AApplyId, amApproval, AStep);
        frame->memApplyRemark()->setPlainText(AAgree ? QStringLiteral("同意") : QStringLiteral("不同意"));
        TLumoPromptScript prompts;
        (AAgree ? frame->acAgree() : frame->acReject())->trigger();
        return prompts.Messages();
    }

private slots:
    void init() {
        FAdded.clear();
        FBench = std::make_unique<TDevServerFrames>();
        FBench->Host()->resize(1100, 800);
        RegisterProductApplyFrames();
    }
    void cleanup() { FBench.reset(); }

    // A new form left at its first use (内部试用锁) offers zhangsan's internal trial card in use,
    // with the two products it carries.
    void theFirstUseOffersACard() {
        SignIn(QStringLiteral("zhangsan"));
        auto frame = NewForm();
        frame->acMainUpdate();
        {
            TModalScript overlays({PickAllOwnCards});
            frame->acAdd()->trigger();
            QVERIFY(overlays.Done());
        }
        QCOMPARE(frame->CardList().size(), 1);
        QCOMPARE(frame->CardList()[0].CardId, 107001);
        QCOMPARE(frame->CardList()[0].CardUse, gduInsideAuthorized);
        QCOMPARE(frame->CardList()[0].Products.size(), 2);
    }

    void aCompletedFormChangesTheCardsProducts() {
        const QString applyId = FileForm();
        QVERIFY(!applyId.isEmpty());
        // Waiting, the form changes nothing yet.
        QCOMPARE(QueriedCount(), 3);
        const struct {
            const char* User;
            int Step;
        } chain[] = {{"lisi", 2}, {"zhouba", 3}, {"sunqi", 4}};
        for (const auto& step : chain) {
            const QStringList shown = Decide(applyId, QString::fromLatin1(step.User), step.Step, true);
            QVERIFY2(shown.size() == 1 && !shown[0].contains(QStringLiteral("失败")), qPrintable(shown.join('|')));
            if (step.Step < 4) {
                SignIn(QStringLiteral("zhangsan"));
                QCOMPARE(QueriedCount(), 3);
            }
        }
        SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(QueriedCount(), 4);
        QStringList expected = FAdded + QStringList{QStringLiteral("P3001"), QStringLiteral("P3003")};
        expected.sort();
        QCOMPARE(Codes(PickedProducts()), expected);
    }

    void anEndedFormLeavesThemAsTheyWere_data() {
        QTest::addColumn<bool>("rejected");
        QTest::newRow("rejected by lisi") << true;
        QTest::newRow("withdrawn by zhangsan") << false;
    }
    void anEndedFormLeavesThemAsTheyWere() {
        QFETCH(bool, rejected);
        const QString applyId = FileForm();
        QVERIFY(!applyId.isEmpty());
        if (rejected) {
            const QStringList shown = Decide(applyId, QStringLiteral("lisi"), 2, false);
            QVERIFY2(shown.size() == 1 && !shown[0].contains(QStringLiteral("失败")), qPrintable(shown.join('|')));
        } else {
            auto frame = FBench->OpenForm<TProductApplyFrame, TProductApplyFrameContext>(applyId, amView, 0);
            QVERIFY(frame->acRevoke()->isVisible());
            TLumoPromptScript prompts({IDYES});
            frame->acRevoke()->trigger();
            QVERIFY2(prompts.Messages().contains(QStringLiteral("撤回成功")), qPrintable(prompts.Messages().join('|')));
        }
        SignIn(QStringLiteral("zhangsan"));
        QCOMPARE(QueriedCount(), 3);
        QCOMPARE(Codes(PickedProducts()),
                 (QStringList{QStringLiteral("P3001"), QStringLiteral("P3002"), QStringLiteral("P3003")}));
    }
};

QTEST_MAIN(TestLumoDevProductRoads)
#include "tst_LumoDevProductRoads.moc"
