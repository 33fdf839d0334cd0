/*
 * Gathers the business modules' registration functions into the list that the plug-in and the
 * stand-alone program hand to InitializeLumoModule; making the list calls none of them.
 */
#include "app/LumoModuleList.h"

#include "modules/admin/AdminFramesRegistration.h"
#include "modules/apply/ApplyFramesRegistration.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/card/CardApplyFramesRegistration.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/mailbox/MailBoxFramesRegistration.h"
#include "modules/query/LumoQueryFrames.h"
#include "modules/query/batch/CardBatchFramesRegistration.h"
#include "modules/query/statistics/StatisticsFramesRegistration.h"

// Every call builds a new list, and DllGetClassObject asks for one each time it is called.
QList<std::function<void()>> LumoModuleRegistrations() {
    // Applications, queries, statistics, mailbox, administration: the order the units register in.
    return {RegisterApplyFrames,        RegisterCardApplyFrames, RegisterProductApplyFrames,
            RegisterAccountApplyFrames, RegisterQueryFrames,     RegisterStatisticsFrames,
            RegisterCardBatchFrames,    RegisterMailBoxFrames,   RegisterAdminFrames};
}
