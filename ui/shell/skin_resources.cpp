#include "ui/shell/skin_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace. Referencing it also keeps the linker from
// dropping the resources out of the static library.
static void InitResourcesOutsideNamespace() { Q_INIT_RESOURCE(resources); }

namespace osv {

void InitSkinResources() { InitResourcesOutsideNamespace(); }

}  // namespace osv
