#pragma once

// Declarative field schema of the objects that travel as transport text.
//
// A wire class lists its properties once, in one macro; the macro declares the private field
// `FName`, the getter `Name()` and the setter `SetName()` of each, and the schema that
// TLumoDataUtils (core/transport/text) writes and reads. The property's C++ type decides how it
// travels:
//
//   QString                  string          JSON string
//   int / qint64             integer         JSON number
//   bool                     Boolean         true / false
//   an enumeration           ordinal         JSON number (range from LumoEnumCount, LumoTypes.h)
//   TLumoSet<E>              integer         bit n for ordinal n
//   platform::TDateTime      date-time       "yyyy-mm-dd hh:nn:ss", 0 as null
//   QByteArray               table text      JSON string holding Base64 (a reply's embedded table)
//   an entity class          nested object   owned by value, always present
//   TLumoObjectList<Item>    list            owning list, items built as `Item` when read
//   TLumoWireObject*         lent object     written with its own class's keys, never read
//
// A third tuple element gives a JSON key other than the property name. Example:
//
//   class TLumoCardApplyRequest : public TLumoBaseRequest {
//       LUMO_WIRE_CLASS(TLumoCardApplyRequest, TLumoBaseRequest,
//           (QString, Remark),
//           (int, ApplyCount),
//           (bool, IsUrgent),
//           (TLumoApplyType, ApplyType),
//           (TLumoApplyStateSet, ApplyStates),
//           (platform::TDateTime, ReturnTime),
//           (TLumoCustomer, Customer),
//           (TLumoObjectList<TLumoCardProducts>, CardList),
//           (TLumoObjectList<TLumoCard>, LumoCardList, "CardList"),
//           (QByteArray, DataList))
//       void LoadParams(...);   // the macro leaves the class at "public:"
//   };
//
//   request.SetRemark(u"..."_qs);  request.CardList().Add().SetCardID(7);
//   request.Customer().SetCustomerName(...);  response.DataList()  // Base64 table text
//
// A class without properties of its own: LUMO_WIRE_CLASS(TLumoGetRoleInfoRequest, TLumoBaseRequest).

#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TLumoWireObject;

enum class TLumoFieldKind {
    String,
    Integer,
    Int64,
    Boolean,
    Enumeration,
    Set,
    DateTime,
    TableText,
    Object,
    List,
    LentObject,
};

// The item side of an owning list, as the reader and writer see it.
class TLumoObjectListBase {
public:
    virtual ~TLumoObjectListBase() = default;
    virtual int Count() const = 0;
    virtual const TLumoWireObject* ItemAt(int index) const = 0;
    // Builds a new item of the list's item class (not yet in the list).
    virtual std::unique_ptr<TLumoWireObject> NewItem() const = 0;
    // Appends an item built by NewItem.
    virtual void Append(std::unique_ptr<TLumoWireObject> item) = 0;
};

// One property of a wire class.
struct TLumoFieldInfo {
    const char* Key = nullptr;  // JSON key, matched with case
    std::size_t KeyLength = 0;  // filled by TLumoSchema
    const char* Name = nullptr; // property name, as error texts name it
    TLumoFieldKind Kind = TLumoFieldKind::String;
    int Range = 0; // enumerations: number of ordinals; sets: number of members
    void* (*Ref)(TLumoWireObject&) = nullptr;
    // Enumerations and sets: the value as its ordinal or bit mask, and back.
    qint64 (*GetOrdinal)(const void*) = nullptr;
    void (*SetOrdinal)(void*, qint64) = nullptr;

    const void* ConstRef(const TLumoWireObject& o) const { return Ref(const_cast<TLumoWireObject&>(o)); }
};

// The properties of one class, chained to its parent's.
class TLumoSchema {
public:
    TLumoSchema(const TLumoSchema* parent, const char* className, std::vector<TLumoFieldInfo> own);
    const char* ClassName() const { return FClassName; }
    const TLumoSchema* Parent() const { return FParent; }
    // Own properties only.
    const std::vector<TLumoFieldInfo>& OwnFields() const { return FOwn; }
    // The ancestors' properties first, then the class's own, in declaration order.
    const std::vector<TLumoFieldInfo>& Fields() const { return FAll; }
    // The property travelling under this key (exact, with case), or nullptr.
    const TLumoFieldInfo* FindKey(const char* key, std::size_t length) const;

private:
    const TLumoSchema* FParent;
    const char* FClassName;
    std::vector<TLumoFieldInfo> FOwn;
    std::vector<TLumoFieldInfo> FAll;
};

// Root of everything that travels as a JSON object: requests, responses, list items, entities and
// the server's error object. Objects are not copyable; entities offer Assign and Clone instead.
class TLumoWireObject {
public:
    virtual ~TLumoWireObject() = default;
    TLumoWireObject(const TLumoWireObject&) = delete;
    TLumoWireObject& operator=(const TLumoWireObject&) = delete;

    virtual const TLumoSchema& Schema() const { return StaticSchema(); }
    const char* ClassName() const { return Schema().ClassName(); }
    static const TLumoSchema& StaticSchema();

protected:
    TLumoWireObject() = default;
};

// Owning list of wire objects: freeing the list frees its items. Items are never absent.
template <class Item> class TLumoObjectList final : public TLumoObjectListBase {
    static_assert(std::is_base_of_v<TLumoWireObject, Item>, "list items are wire objects");

public:
    TLumoObjectList() = default;
    TLumoObjectList(const TLumoObjectList&) = delete;
    TLumoObjectList& operator=(const TLumoObjectList&) = delete;

    int Count() const override { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    Item& operator[](int index) { return *FItems.at(static_cast<std::size_t>(index)); }
    const Item& operator[](int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
    Item& Items(int index) { return (*this)[index]; }
    const Item& Items(int index) const { return (*this)[index]; }
    // Appends a new empty item and returns it.
    Item& Add() { return Add(std::make_unique<Item>()); }
    Item& Add(std::unique_ptr<Item> item) {
        FItems.push_back(std::move(item));
        return *FItems.back();
    }
    Item& Insert(int index, std::unique_ptr<Item> item) {
        return **FItems.insert(FItems.begin() + index, std::move(item));
    }
    // Takes the item out of the list; the caller owns it.
    std::unique_ptr<Item> Extract(int index) {
        std::unique_ptr<Item> item = std::move(FItems.at(static_cast<std::size_t>(index)));
        FItems.erase(FItems.begin() + index);
        return item;
    }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }

    template <class P, bool Const> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const Item&, Item&>;
        using pointer = std::conditional_t<Const, const Item*, Item*>;
        Iterator() = default;
        explicit Iterator(P p) : FP(p) {}
        reference operator*() const { return **FP; }
        pointer operator->() const { return FP->get(); }
        Iterator& operator++() {
            ++FP;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++FP;
            return old;
        }
        bool operator==(const Iterator& o) const { return FP == o.FP; }

    private:
        P FP{};
    };
    using iterator = Iterator<typename std::vector<std::unique_ptr<Item>>::iterator, false>;
    using const_iterator = Iterator<typename std::vector<std::unique_ptr<Item>>::const_iterator, true>;
    iterator begin() { return iterator(FItems.begin()); }
    iterator end() { return iterator(FItems.end()); }
    const_iterator begin() const { return const_iterator(FItems.cbegin()); }
    const_iterator end() const { return const_iterator(FItems.cend()); }

    const TLumoWireObject* ItemAt(int index) const override { return FItems.at(static_cast<std::size_t>(index)).get(); }
    std::unique_ptr<TLumoWireObject> NewItem() const override { return std::make_unique<Item>(); }
    void Append(std::unique_ptr<TLumoWireObject> item) override {
        FItems.emplace_back(static_cast<Item*>(item.release()));
    }

private:
    std::vector<std::unique_ptr<Item>> FItems;
};

namespace lumo_schema_detail {

template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<TLumoSet<E>> : std::true_type { using Enum = E; };

template <class T> struct IsList : std::false_type {};
template <class I> struct IsList<TLumoObjectList<I>> : std::true_type {};

template <class T> constexpr TLumoFieldKind KindOf() {
    if constexpr (std::is_same_v<T, QString>) {
        return TLumoFieldKind::String;
    } else if constexpr (std::is_same_v<T, bool>) {
        return TLumoFieldKind::Boolean;
    } else if constexpr (std::is_same_v<T, int>) {
        return TLumoFieldKind::Integer;
    } else if constexpr (std::is_same_v<T, qint64>) {
        return TLumoFieldKind::Int64;
    } else if constexpr (std::is_same_v<T, platform::TDateTime>) {
        return TLumoFieldKind::DateTime;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return TLumoFieldKind::TableText;
    } else if constexpr (std::is_same_v<T, TLumoWireObject*>) {
        return TLumoFieldKind::LentObject;
    } else if constexpr (IsList<T>::value) {
        return TLumoFieldKind::List;
    } else if constexpr (std::is_base_of_v<TLumoWireObject, T>) {
        return TLumoFieldKind::Object;
    } else if constexpr (IsSet<T>::value) {
        return TLumoFieldKind::Set;
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(LumoEnumCount<T> > 0, "the enumeration needs its LumoEnumCount");
        return TLumoFieldKind::Enumeration;
    } else {
        static_assert(sizeof(T) == 0, "this property type cannot travel as transport text");
        return TLumoFieldKind::String;
    }
}

template <class T> TLumoFieldInfo MakeField(const char* key, const char* name, void* (*ref)(TLumoWireObject&)) {
    TLumoFieldInfo f;
    f.Key = key;
    f.Name = name;
    f.Kind = KindOf<T>();
    f.Ref = ref;
    if constexpr (std::is_enum_v<T>) {
        f.Range = LumoEnumCount<T>;
        f.GetOrdinal = [](const void* p) { return static_cast<qint64>(*static_cast<const T*>(p)); };
        f.SetOrdinal = [](void* p, qint64 v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsSet<T>::value) {
        f.Range = LumoEnumCount<typename IsSet<T>::Enum>;
        f.GetOrdinal = [](const void* p) { return static_cast<qint64>(static_cast<const T*>(p)->Bits()); };
        f.SetOrdinal = [](void* p, qint64 v) { *static_cast<T*>(p) = T::FromBits(static_cast<quint32>(v)); };
    }
    return f;
}

} // namespace lumo_schema_detail

// Macro machinery: apply a macro to each parenthesised property.
#define LUMO_PP_PARENS ()
#define LUMO_PP_EXPAND(...) LUMO_PP_EXPAND4(LUMO_PP_EXPAND4(LUMO_PP_EXPAND4(LUMO_PP_EXPAND4(__VA_ARGS__))))
#define LUMO_PP_EXPAND4(...) LUMO_PP_EXPAND3(LUMO_PP_EXPAND3(LUMO_PP_EXPAND3(LUMO_PP_EXPAND3(__VA_ARGS__))))
#define LUMO_PP_EXPAND3(...) LUMO_PP_EXPAND2(LUMO_PP_EXPAND2(LUMO_PP_EXPAND2(LUMO_PP_EXPAND2(__VA_ARGS__))))
#define LUMO_PP_EXPAND2(...) LUMO_PP_EXPAND1(LUMO_PP_EXPAND1(LUMO_PP_EXPAND1(LUMO_PP_EXPAND1(__VA_ARGS__))))
#define LUMO_PP_EXPAND1(...) __VA_ARGS__
#define LUMO_PP_FOR_EACH(macro, ...) __VA_OPT__(LUMO_PP_EXPAND(LUMO_PP_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define LUMO_PP_FOR_EACH_HELPER(macro, a1, ...)                                                                        \
    macro(a1) __VA_OPT__(LUMO_PP_FOR_EACH_AGAIN LUMO_PP_PARENS(macro, __VA_ARGS__))
#define LUMO_PP_FOR_EACH_AGAIN() LUMO_PP_FOR_EACH_HELPER
#define LUMO_PP_FIRST(a, ...) a

#define LUMO_WIRE_MEMBER(p) LUMO_WIRE_MEMBER_I p
#define LUMO_WIRE_MEMBER_I(T, Name, ...)                                                                               \
public:                                                                                                                \
    const std::type_identity_t<T>& Name() const { return F##Name; }                                                    \
    std::type_identity_t<T>& Name() { return F##Name; }                                                                \
    template <class LumoValue> void Set##Name(LumoValue&& value) { F##Name = std::forward<LumoValue>(value); }         \
                                                                                                                       \
private:                                                                                                               \
    T F##Name{};

#define LUMO_WIRE_FIELD(p) LUMO_WIRE_FIELD_I p
#define LUMO_WIRE_FIELD_I(T, Name, ...)                                                                                \
    ::lumo_schema_detail::MakeField<T>(                                                                                \
        LUMO_PP_FIRST(__VA_ARGS__ __VA_OPT__(, ) #Name), #Name,                                                        \
        [](TLumoWireObject& o) -> void* { return &static_cast<LumoSelf&>(o).F##Name; }),

// Declares the properties and the schema of a wire class (see the top of this file).
#define LUMO_WIRE_CLASS(Class, Parent, ...)                                                                            \
private:                                                                                                               \
    using LumoSelf = Class;                                                                                            \
    LUMO_PP_FOR_EACH(LUMO_WIRE_MEMBER, __VA_ARGS__)                                                                    \
public:                                                                                                                \
    static const TLumoSchema& StaticSchema() {                                                                         \
        static const TLumoSchema schema(&Parent::StaticSchema(), #Class,                                               \
                                        std::vector<TLumoFieldInfo>{LUMO_PP_FOR_EACH(LUMO_WIRE_FIELD, __VA_ARGS__)});  \
        return schema;                                                                                                 \
    }                                                                                                                  \
    const TLumoSchema& Schema() const override { return StaticSchema(); }
