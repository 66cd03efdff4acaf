// The skin's pictures, icon and cursor are compiled into the library as Qt resources under
// ":/skin/"; a program or test calls this once before it builds a window.
#pragma once

namespace osv {

void InitSkinResources();

}  // namespace osv
