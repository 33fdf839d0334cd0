#pragma once

#include <QAction>
#include <QMetaObject>
#include <QObject>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Connections whose handler may raise. Qt is not exception-safe: an exception that leaves a slot
// unwinds through Qt's own code (QAction::activate, the model/view classes, event dispatch) and
// skips its clean-ups. LumoConnect is used like QObject::connect with a member function or a
// functor (which may take fewer arguments than the signal has, as with Qt); it calls the handler
// inside try/catch and hands what leaves it to the boundary handler, so nothing unwinds into Qt.
//
//     LumoConnect(FbtnOk, &QPushButton::clicked, this, &TMyFrame::acOkExecute);
//     LumoConnect(FGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { ... });

// Receives every exception caught at the boundary. The application sets its own handler (the
// message box of the application-wide handler); until then the exception goes to the event log.
using TLumoBoundaryHandler = void (*)(const std::exception& e);
// Returns the previous handler; nullptr restores the default.
TLumoBoundaryHandler SetLumoBoundaryHandler(TLumoBoundaryHandler handler);
// Passes `e` to the boundary handler; never raises.
void HandleLumoBoundaryException(const std::exception& e) noexcept;
// The same for an exception that is not a std::exception.
void HandleLumoUnknownBoundaryException() noexcept;

// The handlers of signals and events running on this thread: every LumoConnect handler counts, and
// event handlers of our own open a scope. Something that would free what a handler works on (a
// window close) waits while one runs, also while it waits in a box or the modal overlay it opened.
class TLumoHandlerScope {
public:
    TLumoHandlerScope() noexcept;
    ~TLumoHandlerScope();
    TLumoHandlerScope(const TLumoHandlerScope&) = delete;
    TLumoHandlerScope& operator=(const TLumoHandlerScope&) = delete;
};
bool LumoHandlersRunning() noexcept;
// Runs AStep from the event loop once no handler runs on this thread (posted at once when none
// does); nothing runs when AContext is gone by then. What leaves AStep goes to the boundary handler.
void LumoAfterHandlers(QObject* AContext, std::function<void()> AStep);

// Runs `code`, handing any exception to the boundary handler.
template <typename TCode> void LumoGuarded(TCode&& code) noexcept {
    try {
        std::forward<TCode>(code)();
    } catch (const std::exception& e) {
        HandleLumoBoundaryException(e);
    } catch (...) {
        HandleLumoUnknownBoundaryException();
    }
}

namespace lumo_connect_detail {

template <typename TSlot, typename TArgs, std::size_t... I>
auto CallWith(TSlot& slot, TArgs& args, std::index_sequence<I...>)
    -> decltype(std::invoke(slot, std::get<I>(args)...)) {
    return std::invoke(slot, std::get<I>(args)...);
}

template <typename TSlot, typename TArgs, std::size_t N>
concept CallableWithFirst = requires(TSlot& slot, TArgs& args) {
    CallWith(slot, args, std::make_index_sequence<N>{});
};

// Calls the slot with as many of the signal's leading arguments as it takes.
template <std::size_t N, typename TSlot, typename TArgs> void CallLongestPrefix(TSlot& slot, TArgs& args) {
    if constexpr (CallableWithFirst<TSlot, TArgs, N>) {
        CallWith(slot, args, std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
        if constexpr (N > 0)
            CallLongestPrefix<N - 1>(slot, args);
    }
}

// A member function bound to its receiver, callable like a functor.
template <typename TReceiver, typename TMember> struct TBoundMember {
    TReceiver* Receiver;
    TMember Member;
    template <typename... TArgs>
    auto operator()(TArgs&&... args) const -> decltype(std::invoke(Member, Receiver, std::forward<TArgs>(args)...)) {
        return std::invoke(Member, Receiver, std::forward<TArgs>(args)...);
    }
};

template <typename TSlot> auto Guard(TSlot slot) {
    return [slot = std::move(slot)](auto&&... args) mutable {
        TLumoHandlerScope scope;
        LumoGuarded([&] {
            auto forwarded = std::forward_as_tuple(args...);
            CallLongestPrefix<sizeof...(args)>(slot, forwarded);
        });
    };
}

} // namespace lumo_connect_detail

// An action is about to get a handler: what reports executed actions connects before it.
void LumoBeforeActionHandler(QObject* AAction);

template <typename TSender, typename TSignal, typename TReceiver, typename TSlot>
QMetaObject::Connection LumoConnect(const TSender* sender, TSignal signal, const TReceiver* receiver, TSlot slot,
                                    Qt::ConnectionType type = Qt::AutoConnection) {
    if constexpr (std::is_base_of_v<QAction, TSender> && std::is_same_v<TSignal, void (QAction::*)(bool)>) {
        if (signal == &QAction::triggered)
            LumoBeforeActionHandler(const_cast<TSender*>(sender));
    }
    if constexpr (std::is_member_function_pointer_v<TSlot>) {
        lumo_connect_detail::TBoundMember<TReceiver, TSlot> bound{const_cast<TReceiver*>(receiver), slot};
        return QObject::connect(sender, signal, receiver, lumo_connect_detail::Guard(std::move(bound)), type);
    } else {
        return QObject::connect(sender, signal, receiver, lumo_connect_detail::Guard(std::move(slot)), type);
    }
}

// Without a receiver the sender is the context, as with QObject::connect.
template <typename TSender, typename TSignal, typename TSlot>
QMetaObject::Connection LumoConnect(const TSender* sender, TSignal signal, TSlot slot) {
    return LumoConnect(sender, signal, sender, std::move(slot));
}
