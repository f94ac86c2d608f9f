#pragma once
// The screen on which the user arranges the Instant layout: a preview of the take's frame, drawn by the
// compositor (the camera bubble in it can be dragged and resized), above the
// background, padding, shadow, camera shape and click-highlight controls, with Back or Cancel and
// Start Recording or Save Default. Controls write their preference as they change.
// Thread: main thread (the preview pictures are drawn on the screen's own workers).

#include "instant/InstantLayout.h"
#include "instant/InstantSetupPreview.h"
#include "instant/PreviewWorkers.h"
#include "platform/cloud/AnalyticsClient.h"
#include "platform/media/PixelBuffer.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class QScrollArea;

namespace zelvo {

enum class AnalyticsEvent;
class AnalyticsService;
class AppState;
class CameraService;

namespace controls {
class PanelToggleRow;
class SegmentedPicker;
class ValueSlider;
}  // namespace controls

struct InstantSetupServices {
    AnalyticsService* analytics = nullptr;
    CameraService* camera = nullptr;       // its preview shows in the bubble
    std::function<bool()> hasCamera;       // a camera is chosen for the take
    std::function<double()> recordingAspect;  // width / height of what will be recorded; 16:9 when empty
    // Asks whether the screen may be recorded; answers on the main thread.
    std::function<void(QObject* context, std::function<void(bool)> done)> requestScreenPermission;
    // The open panel for pictures; none when cancelled.
    std::function<std::optional<std::filesystem::path>(QWidget* over)> chooseImage;
    std::vector<std::filesystem::path> wallpapers;  // offered in this order
};

// Wallpapers for the background options: the pictures of `folders` (extension ignoring case, sorted by
// name), then `bundled`; at most 27.
std::vector<std::filesystem::path> instantWallpapers(const std::vector<std::filesystem::path>& folders,
                                                     const std::vector<std::filesystem::path>& bundled);
// The mask image the camera shape upload stores: the picture decoded within limits, scaled to at
// most 512 pixels a side and stored as PNG. Throws zelvo::Error for a file that is too large or
// does not decode.
Data instantMaskImageBytes(const std::filesystem::path& file);

class InstantPreviewCanvas;

class InstantSetupView final : public QWidget {
    Q_OBJECT
public:
    InstantSetupView(AppState& state, InstantSetupServices services, QWidget* parent = nullptr);
    ~InstantSetupView() override;

    const InstantLayout& layout() const { return layout_; }
    bool hasCamera() const;
    // The camera's padding a take keeps around the bubble; negative when none is stored.
    double storedCameraPadding() const;
    InstantPreviewCanvas* canvas() const { return canvas_; }
    QWidget* cornerRadiusRow() const;
    QWidget* cameraSection() const { return cameraSection_; }
    // The scrolling box of the settings below the preview.
    QScrollArea* settingsBox() const { return settingsBox_; }
    // Stopped and joined when the screen goes.
    PreviewWorkers& previewWorkers() { return previewWorkers_; }

    // The screen's actions.
    void chooseBackgroundType(BackgroundSettings::BackgroundType type);
    void applyBackground(const BackgroundSettings& background, AnalyticsEvent event, const std::string& type,
                         const std::optional<std::string>& name = std::nullopt);
    void setPadding(double padding);
    void setContainerShadow(bool on);
    void selectShape(const MaskShape& shape);
    void uploadMaskImage();
    void setCornerFraction(double fraction);
    void setCameraSize(double size);
    void setCameraShadow(bool on);
    void setClickHighlight(bool on);
    void moveBubble(Point center, bool finished);
    void resizeBubble(double size, bool finished);
    void persistCamera();
    void saveDefault();
    void start();
    void leave();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeading(QVBoxLayout& column, QWidget& holder, bool editing);
    QScrollArea* buildSettings(QWidget& holder);
    void buildBackgroundControls(QVBoxLayout& controls, QWidget& host);
    void buildCameraSection(QVBoxLayout& controls, QWidget& host);
    QHBoxLayout* buildButtons(QWidget& holder, bool editing);
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    void storeBackground();
    void rebuildOptions();
    void rebuildShapes();
    void refreshControls();
    void placeCanvas();
    bool projectIsOpen() const;

    AppState& state_;
    InstantSetupServices services_;
    InstantLayout layout_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    InstantPreviewCanvas* canvas_ = nullptr;
    QScrollArea* settingsBox_ = nullptr;
    controls::SegmentedPicker* typePicker_ = nullptr;
    QWidget* options_ = nullptr;
    QGridLayout* optionsGrid_ = nullptr;
    controls::ValueSlider* padding_ = nullptr;
    controls::PanelToggleRow* containerShadow_ = nullptr;
    QWidget* cameraSection_ = nullptr;
    QGridLayout* shapeGrid_ = nullptr;
    controls::ValueSlider* corner_ = nullptr;
    controls::ValueSlider* cameraSize_ = nullptr;
    controls::PanelToggleRow* cameraShadow_ = nullptr;
    controls::PanelToggleRow* clickHighlight_ = nullptr;
    QWidget* leftButton_ = nullptr;
    QWidget* rightButton_ = nullptr;
    // The wallpapers' and the picked image's swatch pictures, decoded once for the screen's life.
    std::shared_ptr<std::map<std::filesystem::path, QImage>> thumbnails_ =
        std::make_shared<std::map<std::filesystem::path, QImage>>();
    PreviewWorkers previewWorkers_;  // last: its work is stopped first
};

// The scaled recording canvas: the take's frame as the compositor draws it, with the bubble's resize
// handle over it; the bubble drags and resizes.
class InstantPreviewCanvas final : public QWidget {
    Q_OBJECT
public:
    InstantPreviewCanvas(InstantSetupView& view, QWidget* parent);

    // The layout changed: draw the frame again.
    void refresh();
    void setCameraPicture(const PixelBufferRef& picture);
    // The bubble's rectangle and its resize handle's, in the canvas's coordinates.
    QRectF bubbleRect() const;
    QRectF handleRect() const;
    // A frame of the current layout has been drawn.
    bool isBackgroundReady() const { return !frame_.isNull() && !stale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Gesture { none, pending, moving, resizing };
    // Draws the frame on a worker; one at a time, the newest request last.
    void renderFrame();
    void makeStandIns(QSize pixels);

    InstantSetupView& view_;
    QImage frame_;
    bool rendering_ = false;
    bool pending_ = false;
    bool stale_ = true;  // the layout changed since the frame shown was asked for
    std::shared_ptr<InstantPreviewPictures> pictures_ = std::make_shared<InstantPreviewPictures>();
    QImage screenStandIn_, cameraStandIn_;
    PixelBufferRef camera_;
    Gesture gesture_ = Gesture::none;
    QPointF pressAt_;
};

}  // namespace zelvo
