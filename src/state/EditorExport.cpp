#include "state/EditorExport.h"

#include "state/BundleResources.h"
#include "state/EditorState.h"

namespace zelvo {

ExportSnapshot exportSnapshot(const EditorState& editor, const BundleResources& resources) {
    ExportSnapshot snapshot;
    static_cast<ProjectDocument&>(snapshot) = editor.document();
    snapshot.editorCanvasHeight = editor.editorCanvasHeight();
    snapshot.bundledCloserURL = resources.bundledCloserURL();
    snapshot.contentKind = storedVideoContentKind(editor.preferences().store());
    return snapshot;
}

}  // namespace zelvo
