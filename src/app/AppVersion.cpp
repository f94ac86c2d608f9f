#include "app/AppVersion.h"

namespace zelvo {

AppVersion AppVersion::current() {
    return {QStringLiteral(ZELVO_APP_VERSION), QStringLiteral(ZELVO_APP_BUILD)};
}

}  // namespace zelvo
