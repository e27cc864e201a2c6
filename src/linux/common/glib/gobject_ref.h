#pragma once
// An owned reference to a GObject, dropped with g_object_unref.
#include <glib-object.h>

#include <memory>

namespace tidewell::common::glib {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

}  // namespace tidewell::common::glib
