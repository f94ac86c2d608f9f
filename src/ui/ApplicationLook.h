#pragma once
// The one look of every standard widget (menus, dialogs, message boxes, tooltips, combo boxes,
// scroll bars): the Fusion style over the theme's dark palette, set on the application. Main thread.

namespace zelvo {

// Call once the QApplication exists and before the first window is made.
void applyApplicationLook();

}  // namespace zelvo
