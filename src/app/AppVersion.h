#pragma once
// The running version as the screens show it: "v<short> (<build>)". Plain value, any thread.

#include <QtCore/QString>

namespace zelvo {

struct AppVersion {
    QString shortVersion;  // "0.1.0"; empty when unknown
    QString build;         // "1"; empty when unknown

    // The version this program was built as.
    static AppVersion current();
    // "v" + short + " (" + build + ")"; missing parts are left empty ("v ()").
    QString line() const { return QStringLiteral("v%1 (%2)").arg(shortVersion, build); }
};

}  // namespace zelvo
