#include "accounts/UpdateService.h"

namespace zelvo {

bool UpdateService::shouldStartUpdater(std::string_view feed) {
    return feed.starts_with("https://") && feed.find("YOUR_HOSTING") == std::string_view::npos;
}

UpdateService::UpdateService(HttpClient& http, std::string feedUrl, std::string appVersion) {
    const bool start = shouldStartUpdater(feedUrl);
    controller_ = std::make_unique<AppcastUpdater>(http, std::move(feedUrl), std::move(appVersion), start);
}

}  // namespace zelvo
