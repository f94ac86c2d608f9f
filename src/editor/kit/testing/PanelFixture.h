#pragma once
// A panel's test bench: an editor state holding the known project (six layers, an hour's timeline,
// a padded background, cursor settings; see state/testing/KnownDocument.h) over the state's fakes,
// the kit's fake media chooser and a thumbnail loader, and a panel built through its descriptor
// inside a host as wide as the editor's right panel, offscreen. Test-only. Main thread.

#include "editor/kit/PanelRegistry.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "state/testing/AppFixture.h"

#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace zelvo::testing {

struct PanelFixture : AppFixture {
    std::unique_ptr<EditorState> editor = editorWithKnownValues();
    kit::FakeMediaChooser media;
    kit::ThumbnailLoader thumbnails;
    PanelServices services{&media, &thumbnails};
    QWidget host;

    PanelFixture() {
        host.setFixedWidth(296);  // the editor's right panel
        new QVBoxLayout(&host);
        host.layout()->setContentsMargins(0, 0, 0, 0);
    }

    const VideoLayer& layer(KnownDocument::Layer which) const { return editor->layers()[which]; }

    // The descriptor's panel in the host, shown; an inspector edits `layer` (as the layer
    // inspector builds it for the selected layer). Null without a factory.
    QWidget* mount(const PanelDescriptor& descriptor, std::optional<Uuid> layer = {}) {
        const PanelContext context{*editor, services, layer};
        QWidget* panel = descriptor.factory ? descriptor.factory(context, &host) : nullptr;
        if (panel != nullptr) host.layout()->addWidget(panel);
        host.show();
        return panel;
    }
};

}  // namespace zelvo::testing
