#pragma once
// The Import tab's panel: choose a movie to record the camera and microphone over. The choice becomes
// the coordinator's imported movie and its source at once; the first frame, the size and the length
// are read on a worker and shown when they arrive, and a reading that belongs to an earlier choice
// is dropped. Thread: main thread; the movie is read on a worker.

#include "platform/core/Geometry.h"
#include "recording_ui/RecordingUiServices.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace zelvo {

struct MovieSummary {
    std::optional<Size> naturalSize;
    std::optional<double> duration;  // seconds
    QImage thumbnail;                // upright, within 640 x 360; null when none could be made
};

// Reads a movie's summary; never throws (what cannot be read stays empty). Any thread.
MovieSummary readMovieSummary(const std::filesystem::path& movie);

class ImportVideoSelectionView final : public QWidget {
    Q_OBJECT
public:
    ImportVideoSelectionView(const RecordingUiServices& services, QWidget* parent = nullptr);

    void chooseVideo();
    // Takes `movie` as if chosen in the open panel.
    void useVideo(const std::filesystem::path& movie);
    QString infoText() const;
    QString fileName() const;
    bool hasThumbnail() const { return !thumbnail_.isNull(); }
    QPushButton* chooseButton() const { return chooseButton_; }
    bool isLoading() const { return loading_ > 0; }

signals:
    void summaryShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> load(std::filesystem::path movie, int generation);
    void refresh();

    RecordingUiServices services_;
    QImage thumbnail_;
    QString info_;
    int generation_ = 0;
    int loading_ = 0;
    QLabel* picture_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
