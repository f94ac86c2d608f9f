#include "instant/InstantSetupPreview.h"

#include "compositor/RenderModel.h"
#include "compositor/TarnwickCompositor.h"
#include "instant/InstantLiveCompositor.h"
#include "recording/InstantCompositionBuilder.h"

namespace zelvo {

Rect instantPreviewContent(const InstantLayout& layout, Size size) {
    const double p = layout.background.contentPadding;
    return {p * size.width, p * size.height, size.width * (1 - 2 * p), size.height * (1 - 2 * p)};
}

QImage renderInstantPreview(const InstantPreviewRequest& request, InstantPreviewPictures& pictures) {
    if (!(request.pixels.width >= 1) || !(request.pixels.height >= 1)) return {};
    const InstantPreferences preferences = instantPreferences(request.layout, request.cameraPadding);
    InstantComposition composition = buildInstantComposition(preferences, request.pixels, request.withCamera);
    // The compositor takes shadows in the frame's pixels: the take's, made for 1080 lines, shrink with it.
    const double scale = request.pixels.height / composition.renderSize.height;
    for (VideoLayer* layer : {&composition.screenLayer, composition.cameraLayer ? &*composition.cameraLayer : nullptr}) {
        if (!layer) continue;
        layer->shadow.radius *= scale;
        layer->shadow.offsetX *= scale;
        layer->shadow.offsetY *= scale;
    }
    if (pictures.file != composition.background.imageURL || (!pictures.background && composition.background.imageURL)) {
        pictures.file = composition.background.imageURL;
        pictures.background = decodedImageFile(pictures.file);
    }
    const Image screen = Image::fromQImage(request.screen);
    const Image camera = request.camera ? Image::fromPixels(request.camera) : Image::fromQImage(request.cameraStandIn);
    // The take's model, drawn at the preview's size against the take's 1080 lines.
    RenderModelRequest modelRequest =
        instantRenderRequest(composition, Size{double(request.screen.width()), double(request.screen.height())},
                             camera.isEmpty() ? std::nullopt : std::optional(camera.extent().size));
    modelRequest.renderSize = request.pixels;
    modelRequest.pictures.background = pictures.background;
    const auto model = buildRenderModel(instantDocument(composition), std::move(modelRequest));
    if (!model) return {};
    SourceFrames sources;
    sources.emplace(kInstantScreenTrack, screen);
    if (composition.cameraLayer && !camera.isEmpty()) sources.emplace(kInstantCameraTrack, camera);
    return TarnwickCompositor::compositeFrame(*model, sources, request.pixels, 0)
        .cropped({0, 0, request.pixels.width, request.pixels.height})
        .toQImage()
        .copy();
}

}  // namespace zelvo
