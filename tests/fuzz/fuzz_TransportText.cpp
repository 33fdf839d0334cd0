// libFuzzer target: arbitrary bytes as a reply body, read into objects of every property kind.
// The input is tried both as plain JSON and as transport text (Base64), and whatever was read
// must survive a write-read round trip unchanged.

#include "core/model/LumoDataEntity.h"
#include "core/transport/text/LumoDataUtils.h"
#include "tests/core/transport/text/WireFixtures.h"

#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzReply : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TFuzzReply, TLumoBaseResponse,
        (TFixtureRequest, Request),
        (TLumoObjectList<TLumoCustomerAsset>, Assets),
        (TLumoCustomer, Customer),
        (TLumoObjectList<TLumoCard>, CardList, "cardList"),
        (TLumoCardStatistics, Statistics))
    // clang-format on
};

template <class T> void ReadWriteRead(QByteArrayView json) {
    T first;
    try {
        TLumoDataUtils::LoadObjectFromJson(first, json);
    } catch (const platform::Exception&) {
        return; // a refused value is a normal outcome
    }
    const std::string written = TLumoDataUtils::ObjectToJson(first);
    T second;
    TLumoDataUtils::LoadObjectFromJson(second, QByteArrayView(written.data(), static_cast<qsizetype>(written.size())));
    if (TLumoDataUtils::ObjectToJson(second) != written) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadWriteRead<TFuzzReply>(bytes);
    ReadWriteRead<TFixtureRequest>(bytes);
    TFuzzReply viaBase64;
    try {
        TLumoDataUtils::LoadDataObjectFromJsonData(viaBase64, bytes);
    } catch (const platform::Exception&) {
    }
    TLumoBaseException error;
    try {
        TLumoDataUtils::LoadExceptionFromJsonDataEx(&error, bytes);
    } catch (const platform::Exception&) {
    }
    return 0;
}
