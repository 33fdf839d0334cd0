#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "modules/pickers/product/ProductValueChecks.h"

#include <QList>
#include <QString>

// Reads a product list in the product import template (first sheet; headings "产品助记符",
// "产品名称", "节点数（单机锁填写1）", "浮动配置人数", "开始时间", "结束时间", "授权时间（天）" in
// columns A to G). Column A is the product mnemonic: the type digit followed by the product id.
namespace ProductImportFile {

// True with the products read; False with the message to show. The read stops at the first bad
// row and then hands back nothing.
bool ReadProductImportFile(const QString& AFileName, const TProductValueChecks& AChecks,
                           QList<TLumoProductInfo>& AProducts, QString& AMessage);

// "数据错误: %s, 请检查修改后重新导入!"
QString DataErrorMessage(const QString& AReason);

} // namespace ProductImportFile
