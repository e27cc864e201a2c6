#include "linux/x11/input/xtest_permission.h"

#include <xcb/xtest.h>

namespace tidewell::x11 {

bool XTestPermission::trusted() {
    if (!connection_ || xcb_connection_has_error(connection_->get())) return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_->get(), &xcb_test_id);
    return extension && extension->present;
}

}  // namespace tidewell::x11
