/*
 * Lets the user pick a product with features, a value for its first feature and a trial period,
 * and hands the result back through the caller's context. DoCreate loads the candidates, InitUI
 * fills the controls from them and from the context, and each change in the combo box copies the
 * matching candidate into FSelectedProductInfo. Confirming checks the input, completes a copy of
 * that selection, stores it in the context and only then leaves with mrOk. A failed check shows
 * its message and keeps the frame open.
 */
#include "modules/pickers/product/ProductFeatureSelectFram.h"

#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/product/ProductValueChecks.h"
#include "modules/pickers/product/ProductWidgets.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using platform::TDateTime;

namespace {

// Tests for an empty list first, because first() must not be called on one.
QString FirstFeatureName(const TLumoProductInfo& AProduct) {
    return AProduct.FeatureList.isEmpty() ? QString() : AProduct.FeatureList.first().FeatureName;
}

} // namespace

// Any result other than mrOk gives False; the context's ProductInfo is then not to be read as an
// answer.
bool TTProductFeatureSelectFrame::Execute(TProductFeatureSelectContext* AContext) {
    return GetFormService()->ShowModalFrame<TTProductFeatureSelectFrame>(QStringLiteral("添加消费型产品"), AContext) ==
           mrOk;
}

TTProductFeatureSelectFrame::TTProductFeatureSelectFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FcbProductFeature = NewCombo(this, "cbProductFeature");
    FlblProductFeatureCode = NewLabel(this, QString());
    FlblProductFeatureCode->setObjectName(QStringLiteral("lblProductFeatureCode"));
    FedtAuthValue = NewEdit(this, "edtAuthValue");
    form->addRow(NewLabel(this, QStringLiteral("产品：")), FcbProductFeature);
    form->addRow(NewLabel(this, QStringLiteral("功能：")), FlblProductFeatureCode);
    form->addRow(NewLabel(this, QStringLiteral("授权值：")), FedtAuthValue);
    layout->addLayout(form);

    FpnlAuthDay = ProductWidgets::NewTrialDayPanel(this, "pnlAuthDay", "edtAuthDay", FedtAuthDay);
    layout->addWidget(FpnlAuthDay);
    FpnlAuthDate = ProductWidgets::NewTrialDatePanel(this, "pnlAuthDate", FedtStartTime, FedtEndTime);
    layout->addWidget(FpnlAuthDate);
    layout->addStretch(1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    // The order matters little while a product is selected, but with no selection the first call
    // returns early and the second clears the label.
    LumoConnect(FcbProductFeature, &QComboBox::currentIndexChanged, this, [this] {
        cbProductFeatureChange();
        acMainUpdate();
    });
    LumoConnect(FacConfirm, &QAction::triggered, this, &TTProductFeatureSelectFrame::acConfirmExecute);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
}

TTProductFeatureSelectFrame::~TTProductFeatureSelectFrame() = default;

void TTProductFeatureSelectFrame::DoCreate() {
    FContext = ContextAs<TProductFeatureSelectContext>();
    FDataManager = std::make_unique<TLumoDataQueryManagerNew>();
    QList<TLumoProductInfo> products;
    FDataManager->GetProductListWithFeature(products);
    // Later steps read FeatureList.first(), so products without a feature are dropped before they
    // can reach the combo box.
    for (const TLumoProductInfo& product : products)
        if (!product.FeatureList.isEmpty())
            FProductInfos.append(product);
}

void TTProductFeatureSelectFrame::DoDestroy() { FDataManager.reset(); }

void TTProductFeatureSelectFrame::InitUI() {
    // Without a context this is false, so the day panel is shown and its edit stays empty.
    const bool dates = FContext && FContext->CommonTrialType() == pttDate;
    FpnlAuthDay->setVisible(!dates);
    FpnlAuthDate->setVisible(dates);
    if (FContext && dates) {
        FedtStartTime->setDateTime(FContext->CommonTrialStartDate().ToQDateTime());
        FedtEndTime->setDateTime(FContext->CommonTrialEndDate().ToQDateTime());
    } else if (FContext) {
        FedtAuthDay->setText(QString::number(FContext->CommonTrialDay()));
    }
    {
        // Qt makes the first item added to an empty combo box current and signals the change. The
        // blocker keeps the change handler from running while the list is still being filled.
        const QSignalBlocker blocker(FcbProductFeature);
        for (const TLumoProductInfo& product : FProductInfos)
            FcbProductFeature->addItem(product.ProductName, product.ID);
        FcbProductFeature->setCurrentIndex(FProductInfos.isEmpty() ? -1 : 0);
    }
    // With the signals blocked, the handler has not seen the initial choice, so the first product
    // and its label are set here by hand.
    if (!FProductInfos.isEmpty()) {
        FSelectedProductInfo = FProductInfos.first();
        FlblProductFeatureCode->setText(FirstFeatureName(FSelectedProductInfo));
    }
    TComboBoxHelper::Bind(FcbProductFeature, 0);
    acMainUpdate();
}

// Finds the product by the ID stored with the item. With no current item, or an ID of 0, the
// previous FSelectedProductInfo stays in place, which is why CheckInput tests the combo box index
// as well.
void TTProductFeatureSelectFrame::cbProductFeatureChange() {
    const int id = FcbProductFeature->currentIndex() < 0 ? 0 : FcbProductFeature->currentData().toInt();
    if (id == 0)
        return;
    for (const TLumoProductInfo& product : FProductInfos) {
        if (product.ID == id) {
            FSelectedProductInfo = product;
            FlblProductFeatureCode->setText(FirstFeatureName(product));
            return;
        }
    }
}

void TTProductFeatureSelectFrame::acMainUpdate() {
    if (FcbProductFeature->currentIndex() < 0)
        FlblProductFeatureCode->clear();
}

// Needs a context: FContext is used without a test here, and acConfirmExecute makes that test
// before calling.
void TTProductFeatureSelectFrame::CheckInput() const {
    if (FcbProductFeature->currentIndex() < 0 || FSelectedProductInfo.FeatureList.isEmpty())
        RaiseLumoError(QStringLiteral("请先选择产品"));
    int value = 0;
    if (!TProductValueChecks::TryStrToInt(FedtAuthValue->text(), value) || value < 1 || value > 999999)
        RaiseLumoError(QStringLiteral("授权值须为1~999999的正整数"));
    if (FContext->CommonTrialType() == pttDate) {
        // Times of day are dropped before comparing. With a latest end of 10 March 00:00, an end
        // of 10 March 18:00 still passes and 11 March is refused.
        const double start = TDateTime::FromQDateTime(FedtStartTime->dateTime()).DateOnly();
        const double end = TDateTime::FromQDateTime(FedtEndTime->dateTime()).DateOnly();
        if (end > FContext->CommonTrialEndDate().DateOnly() || start > end)
            RaiseLumoError(QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1")
                               .arg(TProductValueChecks::DateText(FContext->CommonTrialEndDate())));
    } else {
        int days = 0;
        // MaxTrialDay must be set by the caller: with 30, the values 1 to 30 pass and 31 is
        // refused, while its default of 0 lets no value pass.
        if (!TProductValueChecks::TryStrToInt(FedtAuthDay->text(), days) || days < 1 || days > FContext->MaxTrialDay())
            RaiseLumoError(QStringLiteral("授权时间须为1~%1的正整数").arg(FContext->MaxTrialDay()));
    }
}

void TTProductFeatureSelectFrame::acConfirmExecute() {
    try {
        if (!FContext)
            RaiseLumoError(QStringLiteral("请先选择产品"));
        CheckInput();
        // Filled in on a copy, so the entry in FProductInfos keeps its loaded values. CheckInput
        // has already refused an empty FeatureList, which first() below relies on. The feature
        // value is stored as the typed text, not as the parsed number.
        TLumoProductInfo product = FSelectedProductInfo;
        product.FeatureList.first().FeatureValue = FedtAuthValue->text();
        product.TrialType = FContext->CommonTrialType();
        if (product.TrialType == pttDate) {
            product.TrialStartDate = TDateTime::FromQDateTime(FedtStartTime->dateTime());
            product.TrialEndDate = TDateTime::FromQDateTime(FedtEndTime->dateTime());
        } else {
            product.TrialDay = FedtAuthDay->text().toInt();
        }
        product.UserCount = 1;
        // The frame's accessor and the context now give the same completed product.
        FSelectedProductInfo = product;
        FContext->SetProductInfo(product);
    } catch (const std::exception& e) {
        // The platform's own exceptions carry a QString message; for others the text of what() is
        // read as UTF-8.
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        RunMessageBox(own ? own->Message() : QString::fromUtf8(e.what()), QString(), MB_OK);
        return;
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}
