#pragma once

#include <QFrame>
#include <QMetaObject>
#include <QString>

#include <functional>

#include <type_traits>

class TBaseFrame;

// The parameters a frame is opened with. Subclasses add the fields of their frames. A frame frees
// the context it was given only when FreeOnRelease is set; otherwise the creator keeps it.
class TBaseFrameContext {
public:
    TBaseFrameContext() = default;
    virtual ~TBaseFrameContext() = default;
    TBaseFrameContext(const TBaseFrameContext&) = delete;
    TBaseFrameContext& operator=(const TBaseFrameContext&) = delete;

    bool FreeOnRelease() const { return FFreeOnRelease; }
    void SetFreeOnRelease(bool value) { FFreeOnRelease = value; }

private:
    bool FFreeOnRelease = false;
};

// A frame class as a value: what the frame service, the modal overlay and the frame registry are
// handed instead of a class reference. Make one with TBaseFrameClass::Of<TMyFrame>().
class TBaseFrameClass {
public:
    using TFactory = TBaseFrame* (*)(QWidget* owner, TBaseFrameContext* context);

    TBaseFrameClass() = default;
    template <class T> static TBaseFrameClass Of();

    bool IsNull() const { return FFactory == nullptr; }
    const QMetaObject* MetaObject() const { return FMetaObject; }
    QString ClassName() const;
    // Creates a complete frame (its after-create step has run); nullptr for a null class.
    TBaseFrame* Create(QWidget* owner, TBaseFrameContext* context) const;

    friend bool operator==(const TBaseFrameClass& a, const TBaseFrameClass& b) {
        return a.FMetaObject == b.FMetaObject;
    }

private:
    TBaseFrameClass(const QMetaObject* metaObject, TFactory factory) : FMetaObject(metaObject), FFactory(factory) {}

    const QMetaObject* FMetaObject = nullptr;
    TFactory FFactory = nullptr;
};

namespace LumoFrameDetail {
template <class T> class TFrameInstance;
}

// Base of every frame. A C++ constructor cannot reach overrides, so frames are created through
// CreateFrame<T>() (or TBaseFrameClass::Create), which runs DoCreate once the whole object exists
// and DoDestroy before any part of it is torn down. A subclass:
//
//   class TMyFrame : public TBaseFrame {
//       Q_OBJECT
//   protected:
//       TMyFrame(QWidget* owner, TBaseFrameContext* context); // builds the components
//       void DoCreate() override;      // managers and lists the frame keeps
//       void InitUI() override;        // first-time set-up
//       void DoUpdateUI() override;    // every refresh
//   };
//   auto* frame = CreateFrame<TMyFrame>(parent, context);
class TBaseFrame : public QFrame {
    Q_OBJECT

public:
    ~TBaseFrame() override;

    TBaseFrameContext* Context() const { return FContext; }
    template <class T> T* ContextAs() const { return dynamic_cast<T*>(FContext); }

    // Identity of the frame's content; two frames with equal identity and title share a tab.
    QString FrameHashCode() const { return CalcFrameHashCode(); }
    bool UIInited() const { return FUIInited; }

    // True when the frame may close.
    bool CloseQuery();
    // Runs InitUI the first time and DoUpdateUI every time, inside the counted busy indicator of
    // the frame service. Raises ELumoException when no frame service is registered.
    void UpdateUI();
    // The same steps without a busy indicator of their own, for a frame hosted inside another
    // frame whose UpdateUI already shows one (the module tab wrapper runs its inner frame so).
    void UpdateHostedUI();
    // Runs AStep once no frame's UpdateUI is in progress (at once when none is). A set-up that
    // fails tells the user through it, so that the box comes after the busy indicator is off;
    // what leaves the step goes to the boundary handler.
    static void RunAfterUpdates(std::function<void()> AStep);

protected:
    // The context is stored before anything else, so the steps can read it.
    TBaseFrame(QWidget* owner, TBaseFrameContext* context);

    virtual QString CalcFrameHashCode() const;
    virtual void DoCloseQuery(bool& canClose);
    virtual void DoCreate() {}
    virtual void DoDestroy() {}
    virtual void InitUI() {}
    virtual void DoUpdateUI() {}

private:
    template <class T> friend class LumoFrameDetail::TFrameInstance;
    void RunAfterCreate();
    void RunBeforeDestroy();

    TBaseFrameContext* FContext = nullptr;
    bool FUIInited = false;
    bool FCreated = false;
    bool FDestroying = false;
};

namespace LumoFrameDetail {
// The most-derived class of every created frame: its constructor body runs after T is complete
// and its destructor before ~T, so both steps reach T's overrides.
template <class T> class TFrameInstance final : public T {
public:
    TFrameInstance(QWidget* owner, TBaseFrameContext* context) : T(owner, context) { this->RunAfterCreate(); }
    ~TFrameInstance() override { this->RunBeforeDestroy(); }
};
} // namespace LumoFrameDetail

template <class T> T* CreateFrame(QWidget* owner = nullptr, TBaseFrameContext* context = nullptr) {
    static_assert(std::is_base_of_v<TBaseFrame, T>, "frames derive from TBaseFrame");
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "frames declare Q_OBJECT");
    return new LumoFrameDetail::TFrameInstance<T>(owner, context);
}

template <class T> TBaseFrameClass TBaseFrameClass::Of() {
    static_assert(std::is_base_of_v<TBaseFrame, T>, "frames derive from TBaseFrame");
    return TBaseFrameClass(&T::staticMetaObject, [](QWidget* owner, TBaseFrameContext* context) -> TBaseFrame* {
        return CreateFrame<T>(owner, context);
    });
}
