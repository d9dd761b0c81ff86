#pragma once
#include <new>
#include <type_traits>

namespace Quib {

// An object and one of its member functions (no arguments), called back
// later; empty when both are null.
class Delegate {
public:
    Delegate() = default;
    template <class T>
    Delegate(T* object, std::type_identity_t<void (T::*)()> memberFunction) : object(object)
    {
        if (memberFunction) {
            static_assert(sizeof(memberFunction) <= sizeof(method));
            new (method) Method<T>{memberFunction};
            call = [](void* o, const void* m) {
                (static_cast<T*>(o)->*static_cast<const Method<T>*>(m)->pointer)();
            };
        }
    }

    bool IsEmpty() const { return object == nullptr && call == nullptr; }
    bool ToSafeBool() const { return !IsEmpty(); }
    explicit operator bool() const { return ToSafeBool(); }

    // Calls the function on the object; nothing when either is missing.
    void operator()() const
    {
        if (object && call)
            call(object, method);
    }
    void Invoke() const { (*this)(); }

private:
    template <class T>
    struct Method {
        void (T::*pointer)();
    };
    struct Any {};
    void* object = nullptr;
    alignas(void (Any::*)()) unsigned char method[sizeof(void (Any::*)()) * 2] = {};
    void (*call)(void*, const void*) = nullptr;
};

} // namespace Quib
