#include "export/ExportSnapshot.h"

#include "platform/core/UserDefaults.h"

namespace zelvo {

VideoContentKind storedVideoContentKind(const UserDefaults& defaults) {
    if (!defaults.contains(kVideoContentKindKey)) return VideoContentKind::none;
    return contentKindFromStoredValue(defaults.stringValue(kVideoContentKindKey, ""));
}

}  // namespace zelvo
