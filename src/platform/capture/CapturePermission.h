#pragma once
// The answer of an access probe. The numbers are the ones the services log. On Linux nothing
// prompts: a probe tries the real thing (open the display, reach the sound server, open a device).

namespace zelvo {

enum class CapturePermission : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

}  // namespace zelvo
