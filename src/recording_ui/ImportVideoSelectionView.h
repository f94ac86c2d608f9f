#pragma once
// The Import tab's panel: choose a movie to record the camera and microphone over. The choice becomes
// the coordinator's imported movie and its source at once; the first frame, the size and the length
// are read on a worker and shown when they arrive, and a reading that belongs to an earlier choice
// is dropped. A movie that cannot be read is given back (the earlier choice returns) and the panel
// says why. Thread: main thread; the movie is read on a worker.

#include "platform/core/Geometry.h"
#include "recording/RecordingTypes.h"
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
    std::string problem;             // why the movie cannot be recorded over; empty when it can
};

// Reads a movie's summary and tries its first picture; never throws (what cannot be read stays empty
// and says why in `problem`). Any thread.
MovieSummary readMovieSummary(const std::filesystem::path& movie);

class ImportVideoSelectionView final : public QWidget {
    Q_OBJECT
public:
    ImportVideoSelectionView(const RecordingUiServices& services, QWidget* parent = nullptr);

    void chooseVideo();
    // Takes `movie` as if chosen in the open panel.
    void useVideo(const std::filesystem::path& movie);
    QString infoText() const;
    // Why the last chosen movie was refused; empty when none was.
    QString problemText() const;
    QString fileName() const;
    bool hasThumbnail() const { return !thumbnail_.isNull(); }
    QPushButton* chooseButton() const { return chooseButton_; }
    bool isLoading() const { return loading_ > 0; }

signals:
    void summaryShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Choice {
        std::optional<std::filesystem::path> movie;
        ScreenSourceMode source;
    };
    QCoro::Task<void> load(std::filesystem::path movie, int generation, Choice earlier);
    void refresh();

    RecordingUiServices services_;
    QImage thumbnail_;
    QString info_;
    int generation_ = 0;
    int loading_ = 0;
    QLabel* picture_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
