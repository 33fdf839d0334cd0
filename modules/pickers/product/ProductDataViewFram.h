/*
 * Declares a modal product viewer and the context that carries its input. Callers go through the
 * static Execute, since the constructor is protected; the context then supplies the list, the
 * trial type and the float-count choice, and the frame does not write back to it. The overridden
 * hooks split the work: DoCreate takes the context, InitUI reads it to fill the grid, DoDestroy
 * releases the data manager.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>

#include <memory>

class QAction;
class QActionGroup;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TProductGridModel;
namespace platform {
class TMemTableEh;
}

// Holds its own copy of the list, so later changes to the caller's list do not reach the frame.
// The defaults match what the frame assumes when it has no context.
class TProductDataViewContext : public TBaseFrameContext {
public:
    const QList<TLumoProductInfo>& Products() const { return FProducts; }
    void SetProducts(const QList<TLumoProductInfo>& value) { FProducts = value; }
    TLumoProductTrialType TrialType() const { return FTrialType; }
    void SetTrialType(TLumoProductTrialType value) { FTrialType = value; }
    bool WithFloatCount() const { return FWithFloatCount; }
    void SetWithFloatCount(bool value) { FWithFloatCount = value; }

private:
    QList<TLumoProductInfo> FProducts;
    TLumoProductTrialType FTrialType = pttDate;
    bool FWithFloatCount = false;
};

// Shows a product list read-only in the modal overlay ("查看产品"): the products of a card, a
// form line or an account. Ticked products can be copied for a later paste into a product picker,
// and the list can be exported to .xlsx.
class TProductDataViewFrame : public TBaseFrame {
    Q_OBJECT

public:
    static void Execute(const QList<TLumoProductInfo>& AProducts, TLumoProductTrialType ATrialType,
                        bool AWithFloatCount);

    TLumoDBGrid* dgProduct() const { return FdgProduct; }
    platform::TMemTableEh* mtProduct() const { return FmtProduct; }
    platform::TMemTableEh* mtOnlyProduct() const { return FmtOnlyProduct; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }
    QAction* actCopyProducts() const { return FactCopyProducts; }
    QAction* actExport() const { return FactExport; }

protected:
    TProductDataViewFrame(QWidget* owner, TBaseFrameContext* context);
    ~TProductDataViewFrame() override;
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    // The context's products with unset end dates replaced for display; empty when there is no
    // context.
    QList<TLumoProductInfo> ShownProducts() const;
    void TitleClick();
    void CopyProducts();
    void ExportProducts();

    // Not owned: it points at the local object in Execute. Methods test it for null before use.
    TProductDataViewContext* FContext = nullptr;
    std::unique_ptr<TLumoDataQueryManager> FDataManager;

    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    QAction* FactCopyProducts;
    QAction* FactExport;
    // The grid, its model and both tables are created with the frame as parent, so Qt deletes them
    // with it.
    TLumoDBGrid* FdgProduct;
    TProductGridModel* FProductView;
    platform::TMemTableEh* FmtProduct;
    // Bound to no grid; each export fills it anew.
    platform::TMemTableEh* FmtOnlyProduct;
};
