/*
 * Tests the model entities from three sides: JSON written and read through TLumoDataUtils, copies
 * between entities and plain records, and sets converted to and from integers. Two small classes
 * declared with LUMO_WIRE_CLASS act as request and reply, and ProductRecord supplies a filled
 * record to several tests. The JSON travels as Base64, so tests decode what they save and encode
 * what they load. Each test builds its own objects and shares no state, so their order does not
 * matter.
 */
#include "core/model/LumoConverter.h"
#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"
#include "core/transport/text/LumoDataUtils.h"

#include <QtTest>

using platform::TDateTime;

namespace {

// A request shaped like the card application's: a list and an owned customer entity.
class TSampleCardApplyRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TSampleCardApplyRequest, TLumoBaseRequest,
        (TLumoObjectList<TLumoCard>, CardList),
        (TLumoCustomer, Customer))
    // clang-format on
};

// Assets hold products and products hold features, so a single reply fills three levels of owned
// lists.
class TSampleStatisticsResponse : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TSampleStatisticsResponse, TLumoBaseResponse,
        (TLumoObjectList<TLumoCustomerAsset>, Assets))
    // clang-format on
};

// The numbers 1 to 5 are all different, so two fields swapped in a copy show up as wrong values.
// The dates end in .5, which a double holds exactly, so they come back unchanged from a copy.
TLumoProductInfo ProductRecord() {
    TLumoProductInfo p;
    p.ID = 1;
    p.ProductId = 2;
    p.ProductType = ptYun;
    p.ProductName = u"产品"_qs;
    p.UserCount = 3;
    p.TrialType = pttDate;
    p.TrialDay = 4;
    p.TrialStartDate = TDateTime(43830.5);
    p.TrialEndDate = TDateTime(43831.5);
    p.ParentCode = u"P"_qs;
    p.ProductCode = u"C"_qs;
    p.ProductPackageType = pptGroup;
    p.IsGroup = true;
    p.FloatCount = 5;
    p.FeatureList = {{u"n1"_qs, u"c1"_qs, u"v1"_qs}, {u"n2"_qs, u"c2"_qs, u"v2"_qs}};
    return p;
}

} // namespace

class TestLumoDataEntity : public QObject {
    Q_OBJECT
private slots:
    // The inherited Token comes first, then the class's own fields in the order they were
    // declared. A customer that was never touched is still written as a full object with its
    // nested Enterprise and Member, while an empty list is written as [].
    void freshRequestSerialisesOwnedObjects() {
        TSampleCardApplyRequest r;
        const QByteArray json = QByteArray::fromBase64(TLumoDataUtils::SaveDataObjectToJsonData(r));
        QVERIFY2(json.startsWith(R"({"Token":"","CardList":[],"Customer":{"CustomerID":"",)"), json.constData());
        QVERIFY(json.contains(R"("Enterprise":{"EnterpriseGlobalId":"",)"));
        QVERIFY(json.contains(R"("Member":{"MemberID":"",)"));
        QVERIFY(json.contains(R"("ReturnTime")") == false); // no cards, no card keys
    }

    void nestedReplyIsReadAndFreed() {
        // Cards with products, twice nested; ASan's leak check guards the freeing.
        TSampleStatisticsResponse r;
        // The second product has no FeatureList and the second asset no Products, so the loader
        // must also accept objects with keys left out.
        TLumoDataUtils::LoadDataObjectFromJsonData(
            r,
            QByteArray(
                R"({"Assets":[{"AssetNumber":"A1","Products":[{"ProductId":7,"FeatureList":[{"FeatureName":"f"}]},{"ProductId":8}]},)"
                R"({"AssetNumber":"A2"}]})")
                .toBase64());
        QCOMPARE(r.Assets().Count(), 2);
        QCOMPARE(r.Assets()[0].Products().Count(), 2);
        QCOMPARE(r.Assets()[0].Products()[0].FeatureList()[0].FeatureName(), u"f"_qs);
        QCOMPARE(r.Assets()[0].Products()[1].ProductId(), 8);
    }

    // The source record holds pptGroup, so finding pptSingle afterwards shows that
    // GenProductRecord does not write this field. A caller that needs it has to set it, or use
    // CopyProductInfo, which does carry it over.
    void productRecordRoundTrip() {
        TLumoProduct product;
        product.LoadFromProductRecord(ProductRecord());
        QCOMPARE(product.FeatureList().Count(), 2);
        TLumoProductInfo back;
        back.ProductPackageType = pptSingle; // stays as the caller had it
        product.GenProductRecord(back);
        QCOMPARE(back.ProductPackageType, pptSingle);
        QCOMPARE(back.FeatureList.size(), 2);
        QCOMPARE(back.FeatureList[1].FeatureValue, u"v2"_qs);
        QCOMPARE(back.TrialType, pttDate);
        QCOMPARE(back.FloatCount, 5);
        QCOMPARE(back.TrialEndDate.Value(), 43831.5);
        // Loading into a product that already holds one feature appends: three.
        TLumoProduct other;
        other.FeatureList().Add().SetFeatureName(u"old"_qs);
        other.LoadFromProductRecord(back);
        QCOMPARE(other.FeatureList().Count(), 3);
        QCOMPARE(other.FeatureList()[0].FeatureName(), u"old"_qs);
    }

    // The entity takes any integer as its trial type. The value is mapped only when the record is
    // made, where the unknown 7 becomes pttDay.
    void productTrialTypeOutsideRange() {
        TLumoProduct product;
        product.SetTrialType(7);
        QCOMPARE(product.GenProductRecord().TrialType, pttDay);
    }

    // Comparing the saved JSON covers all the fields that are written out, without naming them. A
    // field left at its default looks the same whether it was copied or not, so a new field needs
    // a value in ProductRecord or here to be really tested.
    void assignCopiesEveryField() {
        TLumoProduct source;
        source.LoadFromProductRecord(ProductRecord());
        const auto clone = source.Clone();
        QCOMPARE(clone->ID(), 1);
        QCOMPARE(clone->FloatCount(), 5);
        QCOMPARE(clone->FeatureList().Count(), 2);
        QCOMPARE(TLumoDataUtils::SaveDataObjectToJsonData(*clone), TLumoDataUtils::SaveDataObjectToJsonData(source));

        // The values are set inside the owned Enterprise and Member, so a clone that copied only
        // the customer's own fields would differ.
        TLumoCustomer customer;
        customer.SetCustomerName(u"c"_qs);
        customer.Enterprise().SetEnterpriseEmail(u"e@x"_qs);
        customer.Member().SetMemberType(mtAccountPersonal);
        QCOMPARE(TLumoDataUtils::SaveDataObjectToJsonData(*customer.Clone()),
                 TLumoDataUtils::SaveDataObjectToJsonData(customer));

        TLumoActivity activity;
        activity.SetApplyEmail(u"a@x"_qs);
        activity.SetEndDate(TDateTime(2.5));
        QCOMPARE(TLumoDataUtils::SaveDataObjectToJsonData(*activity.Clone()),
                 TLumoDataUtils::SaveDataObjectToJsonData(activity));
    }

    // The phone number and the e-mail address have to survive each way out of the entity: into a
    // record, back from that record, and into a clone.
    void enterpriseCopiesAllFive() {
        TLumoEnterprise e;
        e.SetEnterpriseName(u"n"_qs);
        e.SetEnterpriseEmail(u"mail"_qs);
        e.SetEnterprisePhoneNo(u"tel"_qs);
        const TLumoEnterpriseInfo r = e.GenRecord();
        QCOMPARE(r.EnterpriseEmail, u"mail"_qs);
        QCOMPARE(r.EnterprisePhoneNo, u"tel"_qs);
        TLumoEnterprise back;
        back.LoadFromRecord(r);
        QCOMPARE(back.EnterprisePhoneNo(), u"tel"_qs);
        QCOMPARE(e.Clone()->EnterpriseEmail(), u"mail"_qs);
    }

    // GenCustomerRecord fills a record that the caller passes in and leaves AccountName alone: the
    // loaded "acc" does not replace "kept". The nested enterprise and member values do go both
    // ways.
    void customerRecord() {
        TLumoCustomerInfo info;
        info.CustomerID = u"id"_qs;
        info.AccountName = u"acc"_qs;
        info.CustomerRegionId = 9;
        info.EnterpriseInfo.EnterprisePhoneNo = u"tel"_qs;
        info.Member.IsCloudAccount = true;
        info.Member.CloudAccountGlobalID = u"g"_qs;
        TLumoCustomer c;
        c.LoadFromCustomerRecord(info);
        TLumoCustomerInfo back;
        back.AccountName = u"kept"_qs;
        c.GenCustomerRecord(back);
        QCOMPARE(back.AccountName, u"kept"_qs);
        QCOMPARE(back.CustomerRegionId, 9);
        QCOMPARE(back.EnterpriseInfo.EnterprisePhoneNo, u"tel"_qs);
        QVERIFY(back.Member.IsCloudAccount);
        QCOMPARE(back.Member.CloudAccountGlobalID, u"g"_qs);
    }

    // Card and record do not hold the same fields. The serial number is not part of the load, so
    // the 77 set beforehand stays, and UseRecoverTable goes in as true but comes out as false.
    void cardRecord() {
        TLumoCardInfo info;
        info.CardId = 5;
        info.DeviceNum = u"ZA1"_qs;
        info.DeviceType = gdtNet;
        info.DeviceUse = gduTrial;
        info.CardState = dstAuth;
        info.UseRecoverTable = true;
        TLumoCard card;
        card.SetSerialNumber(77);
        card.LoadFromCardRecord(info);
        QCOMPARE(card.CardID(), 5);
        QCOMPARE(card.SerialNumber(), 77);
        const TLumoCardInfo back = card.GenCardRecord();
        QCOMPARE(back.CardState, dstAuth);
        QCOMPARE(back.DeviceUse, gduTrial);
        QVERIFY(!back.UseRecoverTable);
    }

    void activityAndCountry() {
        TLumoActivityInfo a;
        a.Name = u"x"_qs;
        a.LicenseType = 8;
        a.StartDate = TDateTime(3.0);
        TLumoActivity activity;
        activity.LoadFromActivityRecord(a);
        QCOMPARE(activity.GenActivityRecord().LicenseType, 8);
        QCOMPARE(activity.GenActivityRecord().StartDate.Value(), 3.0);
        TLumoContry c;
        c.SetCountryID(86);
        c.SetCountryCode(u"CN"_qs);
        QCOMPARE(c.GenerateCountryInfo().CountryCode, u"CN"_qs);
        QCOMPARE(c.GenerateCountryInfo().CountryID, 86);
        const TLumoApplyTypeContext ctx(atLostApply, 2);
        QCOMPARE(ctx.ApplyType(), atLostApply);
        QCOMPARE(ctx.ChileType(), 2);
        TLumoProductInfo copy;
        CopyProductInfo(copy, ProductRecord());
        QCOMPARE(copy.ProductPackageType, pptGroup);
        QCOMPARE(copy.FeatureList.size(), 2);
    }

    // Cards are grouped first by use and then by type, and the ids within one entry are joined by
    // commas.
    void cardUseGroups() {
        TLumoCardStatistics s;
        auto add = [&](int id, TLumoDeviceUse use, TLumoDeviceType type) {
            TLumoCardData& d = s.CardDatas().Add();
            d.SetCardId(id);
            d.SetCardUse(use);
            d.SetCardType(type);
        };
        add(7, gduGeneric, gdtLocal);
        add(9, gduGeneric, gdtLocal);
        add(11, gduTrial, gdtNet);
        add(12, gduInsideAuthorized, gdtNet);
        // The type 5 matches neither entry of a group, so card 13 appears in no text.
        add(13, gduEnterprise, static_cast<TLumoDeviceType>(5)); // no entry for it
        QList<TLumoCardUseDataFormInfo> groups;
        s.ToCardUseFormInfos(groups);
        QCOMPARE(groups.size(), 4);
        QStringList texts;
        for (const auto& g : groups) {
            QCOMPARE(g.CardTypeDataInfos.size(), 2);
            for (const auto& e : g.CardTypeDataInfos) {
                texts << e.CardDeviceNums;
            }
        }
        // Four groups with two entries each give eight texts, the local entry before the net one.
        // Cards 7 and 9 share the first entry of the first group; 12 is at index 5, the net entry
        // of the third group, and 11 at index 7, that of the fourth. Groups without cards are
        // still listed, with empty texts.
        QCOMPARE(texts, QStringList({u"7,9"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"12"_qs, u""_qs, u"11"_qs}));
    }

    // Each member of a set has one bit, and bits without a member are dropped on reading. The two
    // roles take bits 0 and 16, so 1 << 20 disappears; 64 + 32 leaves only asRevoke, whose value
    // is 32; and -1, with all bits set, gives the full set. The numbers are the external form of
    // the sets, so reordering an enum would break them.
    void setConverters() {
        const TLumoUserRoleTypeSet roles{urApplior, urBranchUser};
        QCOMPARE(TLumoUserRoleTypeSetConverter::ToInteger(roles), 1 + (1 << 16));
        QCOMPARE(TLumoUserRoleTypeSetConverter::FromInteger(1 + (1 << 16) + (1 << 20)), roles);
        QCOMPARE(TLumoDeviceStatusSetConverter::FromWord(7),
                 TLumoDeviceStatusSet({gdsAtonable, gdsDisable, gdsDebugged}));
        QVERIFY(TLumoDeviceStatusSetConverter::FromWord(8).IsEmpty());
        QCOMPARE(TLumoDeviceStatusSetConverter::ToWord(TLumoDeviceStatusSet{gdsDebugged}), quint16(4));
        QCOMPARE(TLumoApplyTypeSetConverter::ToInteger(TLumoApplyTypeSet{atActivityApply}), 256);
        QCOMPARE(TLumoApplyTypeSetConverter::FromInteger(-1), TLumoApplyTypeSet::All());
        QCOMPARE(TLumoApplyStateSetConverter::FromInteger(64 + 32), TLumoApplyStateSet{asRevoke});
        QCOMPARE(TLumoApplyStateSetConverter::ToInteger(TLumoApplyStateSet{aptTempStore, asRevoke}), 33);
    }

    // Inserting at index 1 turns 1, 3 into 1, 2, 3. Extract(0) then removes the first card and
    // passes its ownership to the caller, so the list keeps 2 and 3 and no longer frees card 1.
    void ownedListHandsItemsOver() {
        TLumoObjectList<TLumoCard> list;
        list.Add().SetCardID(1);
        list.Add().SetCardID(3);
        auto two = std::make_unique<TLumoCard>();
        two->SetCardID(2);
        list.Insert(1, std::move(two));
        std::unique_ptr<TLumoCard> taken = list.Extract(0);
        QCOMPARE(taken->CardID(), 1);
        QList<int> ids;
        for (const TLumoCard& card : list) {
            ids << card.CardID();
        }
        QCOMPARE(ids, QList<int>({2, 3}));
    }

    void schemaChainsToParent() {
        const TLumoSchema& s = TSampleCardApplyRequest::StaticSchema();
        QCOMPARE(QString::fromLatin1(s.ClassName()), u"TSampleCardApplyRequest"_qs);
        // The inherited Token plus the two fields of the class make three, parent first; OwnFields
        // leaves Token out.
        QCOMPARE(s.Fields().size(), std::size_t(3));
        QCOMPARE(QString::fromLatin1(s.Fields()[0].Key), u"Token"_qs);
        QCOMPARE(s.OwnFields().size(), std::size_t(2));
        // The 8 is the length of the key, passed along with its characters. The lookup is
        // case-sensitive, so a lower-case first letter finds nothing.
        QVERIFY(s.FindKey("CardList", 8));
        QVERIFY(!s.FindKey("cardList", 8));
        TSampleCardApplyRequest r;
        // Through a reference to the base type the name must still be that of the actual class.
        const TLumoWireObject& base = r;
        QCOMPARE(QString::fromLatin1(base.ClassName()), u"TSampleCardApplyRequest"_qs);
    }
};

QTEST_GUILESS_MAIN(TestLumoDataEntity)
#include "tst_LumoDataEntity.moc"
