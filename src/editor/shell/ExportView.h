#pragma once
// The export dialog, shown over the editor while the phase is exporting: format (MP4, or GIF for
// videos of up to 30 s), frame rate, resolution tag and scale, compression class, video type,
// destination, and a footer with the estimated time and size. Its primary button asks for a
// location and starts the background export; Cancel returns to the editor. While its own export
// service runs, a progress overlay with Cancel covers it. The size is first estimated from the
// choices, then from a trial encode of the project's own frames on a worker. Main thread.

#include "editor/shell/ExportChoices.h"

#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace zelvo {

class AppState;
class BackgroundExport;
class ExportService;
class SizeEstimateTrials;
namespace controls {
class ChipButton;
}

class ExportView final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;

    ExportView(AppState& app, BackgroundExport& exports, QWidget* parent = nullptr);
    ~ExportView() override;

    const ExportChoices& choices() const { return choices_; }
    const std::shared_ptr<ExportService>& exportService() const { return service_; }
    // D, the GIF rule and the output size, from the current choices; for a GIF the size it is
    // written at (at most 640 wide).
    double duration() const;
    VideoResolution outputResolution() const;
    bool isGif() const;

    // Loads the format, the frame rate and the length, and resets the compression.
    void syncFromSettings();
    // Asks for a location and starts the export; nothing when the panel is cancelled.
    void exportToFile();

    // The controls, for the tests.
    controls::ChipButton* formatChip(VideoFormat format) const;
    QToolButton* frameRateMenu() const { return frameRate_; }
    controls::ChipButton* heightChip(int height) const;
    controls::ChipButton* scaleChip(double scale) const;
    controls::ChipButton* compressionChip(CompressionQuality quality) const;
    controls::ChipButton* destinationChip(ExportDestination destination) const;
    QComboBox* videoTypePicker() const { return videoType_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* primaryButton() const { return primary_; }
    QString footer() const;
    // True while the trial for the current choices has not answered yet.
    bool isEstimating() const;
    QString resolutionPreview() const;
    bool showsGifNote() const;
    bool showsLongVideoNote() const;
    bool showsProgressOverlay() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildContent();
    void refresh();
    void probeDuration();
    // The footer's size: the trial's for the current choices once it answered, else the choices'.
    std::int64_t estimatedBytes(double duration);
    void trackEvent(int event, const AnalyticsProperties& properties);

    AppState& app_;
    BackgroundExport& exports_;
    std::shared_ptr<ExportService> service_;
    ExportChoices choices_;
    bool synced_ = false;
    std::unique_ptr<SizeEstimateTrials> trials_;
    std::optional<ExportSettings> trialSettings_;  // what the last trial was asked for
    std::optional<std::int64_t> trialBytes_;       // its answer
    std::uint64_t trialKey_ = 0;

    std::vector<std::pair<VideoFormat, controls::ChipButton*>> formatChips_;
    std::vector<std::pair<int, controls::ChipButton*>> heightChips_;
    std::vector<std::pair<double, controls::ChipButton*>> scaleChips_;
    std::vector<std::pair<CompressionQuality, controls::ChipButton*>> compressionChips_;
    std::vector<std::pair<ExportDestination, controls::ChipButton*>> destinationChips_;
    QToolButton* frameRate_ = nullptr;
    QLabel* gifNote_ = nullptr;
    controls::ChipButton* preview_ = nullptr;
    QLabel* longNote_ = nullptr;
    QLabel* description_ = nullptr;
    QComboBox* videoType_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* primary_ = nullptr;
    QLabel* footer_ = nullptr;
    // What a GIF does not keep (frame rate beyond 15, the size chips, compression, video type).
    std::vector<QWidget*> movieOnly_;
    QWidget* overlay_ = nullptr;
    class ProgressOverlay* overlayView_ = nullptr;
};

}  // namespace zelvo
