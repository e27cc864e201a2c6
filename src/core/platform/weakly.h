#pragma once
// Callbacks that must not keep their object alive: the object is held weakly and the call
// does nothing once it is gone.
#include <functional>
#include <memory>
#include <utility>

namespace tidewell {

// A callable that invokes `method` (a member function pointer) on the object while it lives,
// with whatever arguments the callback is given.
template <class T, class Method>
auto weakly(std::weak_ptr<T> object, Method method) {
    return [object = std::move(object), method](auto&&... args) {
        if (auto held = object.lock()) std::invoke(method, *held, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace tidewell
