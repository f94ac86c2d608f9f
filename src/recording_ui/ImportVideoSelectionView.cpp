#include "recording_ui/ImportVideoSelectionView.h"

#include "editor/controls/ControlFonts.h"
#include "platform/core/Log.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/MediaError.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording/ImportedMovieErrors.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/ControlBarLogic.h"
#include "recording_ui/PreviewImages.h"
#include "ui/Theme.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QIcon>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace zelvo {
namespace {

// The thumbnail inside 320 x 180 with rounded corners.
QPixmap roundedThumbnail(const QImage& image, qreal ratio) {
    const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(320, 180), Qt::KeepAspectRatio);
    QPixmap pixmap((fitted * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), fitted), 10, 10);
    p.setClipPath(shape);
    p.drawImage(QRectF(QPointF(0, 0), fitted), image);
    return pixmap;
}

}  // namespace

MovieSummary readMovieSummary(const std::filesystem::path& movie) {
    MovieSummary summary;
    AssetRef asset;
    try {
        asset = Asset::openChosen(movie);
    } catch (const std::exception& error) {
        log("[UI] The imported movie cannot be read: ", error.what());
        summary.problem = importedMovieError(movie, error).description();
        return summary;
    }
    const double seconds = asset->duration().seconds();
    if (std::isfinite(seconds) && seconds >= 0 && !asset->tracks().empty()) summary.duration = seconds;
    const std::vector<AssetTrack> video = asset->tracks(MediaType::Video);
    if (video.empty()) {
        summary.problem = importedMovieWithoutVideo(movie).description();
        return summary;
    }
    summary.naturalSize = video.front().naturalSize;
    try {
        ImageGeneratorOptions options;
        options.appliesPreferredTrackTransform = true;
        options.maximumWidth = 640;
        options.maximumHeight = 360;
        options.requestedTimeToleranceAfter = MediaTime::fromSeconds(1, 600);
        ImageGenerator generator(asset, options);
        summary.thumbnail = imageOf(generator.copyImage(MediaTime::zero()).pixels).copy();
    } catch (const std::exception& error) {
        log("[UI] No thumbnail of the imported movie: ", error.what());
        // A movie whose first picture cannot be decoded would record as a broken take.
        const Error refused = importedMovieError(movie, error);
        if (refused.domain() == kMediaErrorDomain && refused.code() == static_cast<int>(MediaErrorCode::DamagedFile))
            summary.problem = refused.description();
    }
    return summary;
}

ImportVideoSelectionView::ImportVideoSelectionView(const RecordingUiServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addStretch();
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(6);
    title_ = bar::plainLabel({}, controls::systemFont(15, QFont::Medium), Theme::textPrimary(), this);
    subtitle_ = bar::plainLabel({}, controls::captionFont(), Theme::textSecondary(), this);
    subtitle_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    problem_ = bar::plainLabel({}, controls::captionFont(), bar::orange(), this);
    problem_->setWordWrap(true);
    problem_->hide();
    texts->addWidget(problem_);
    column->addLayout(texts);
    chooseButton_ = new QPushButton(this);
    chooseButton_->setCursor(Qt::PointingHandCursor);
    chooseButton_->setFont(controls::systemFont(11, QFont::Medium));
    chooseButton_->setFlat(true);
    connect(chooseButton_, &QPushButton::clicked, this, &ImportVideoSelectionView::chooseVideo);
    column->addWidget(chooseButton_, 0, Qt::AlignHCenter);
    column->addStretch();
    refresh();
}

QString ImportVideoSelectionView::fileName() const { return title_->text(); }
QString ImportVideoSelectionView::infoText() const { return info_; }
QString ImportVideoSelectionView::problemText() const { return problem_->isHidden() ? QString() : problem_->text(); }

void ImportVideoSelectionView::refresh() {
    const auto& movie = services_.coordinator->importedVideoURL();
    const qreal ratio = devicePixelRatioF();
    if (!movie) {
        picture_->setPixmap(bar::symbolPixmap(QStringLiteral("square.and.arrow.down.on.square"), 48, Theme::textTertiary()));
        title_->setText(QStringLiteral("Import a Video File"));
        subtitle_->setText(QStringLiteral("Record camera and microphone over an existing video"));
        subtitle_->show();
        chooseButton_->setText(QStringLiteral("Choose Video"));
        chooseButton_->setIcon(QIcon(bar::symbolPixmap(QStringLiteral("folder"), 12, Qt::white)));
        chooseButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 8px; "
                                                    "padding: 10px 20px; }")
                                         .arg(bar::accent().name()));
        return;
    }
    picture_->setPixmap(thumbnail_.isNull() ? bar::symbolPixmap(QStringLiteral("film.fill"), 48, bar::accent())
                                            : roundedThumbnail(thumbnail_, ratio));
    title_->setText(QString::fromStdString(movie->filename().string()));
    subtitle_->setText(info_);
    subtitle_->setVisible(!info_.isEmpty());
    chooseButton_->setText(QStringLiteral("Change Video"));
    chooseButton_->setIcon(QIcon(bar::symbolPixmap(QStringLiteral("arrow.triangle.2.circlepath"), 12, Theme::textPrimary())));
    chooseButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 8px; "
                                                "padding: 10px 20px; }")
                                     .arg(Theme::textPrimary().name(), Theme::surfaceTertiary().name()));
}

void ImportVideoSelectionView::chooseVideo() {
    std::optional<std::filesystem::path> movie;
    if (services_.chooseVideo) {
        movie = services_.chooseVideo(this);
    } else {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a video file to import"), {},
                                                          QStringLiteral("Movies (*.mp4 *.mov *.m4v)"));
        if (!file.isEmpty()) movie = file.toStdString();
    }
    if (movie) useVideo(*movie);
}

void ImportVideoSelectionView::useVideo(const std::filesystem::path& movie) {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    Choice earlier{coordinator.importedVideoURL(), coordinator.screenSourceMode()};
    if (earlier.movie == movie) earlier = {};  // a movie chosen again is read again, not kept
    problem_->hide();
    coordinator.setImportedVideoURL(movie);
    coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{movie.string()}});
    // A thumbnail of the earlier choice would stand for the wrong movie.
    thumbnail_ = QImage();
    info_.clear();
    refresh();
    load(movie, ++generation_, std::move(earlier));
}

QCoro::Task<void> ImportVideoSelectionView::load(std::filesystem::path movie, int generation, Choice earlier) {
    const std::weak_ptr<int> alive = alive_;
    ++loading_;
    // A named future: the compiler mishandles a temporary lambda inside co_await.
    QFuture<MovieSummary> reading = QtConcurrent::run([movie] { return readMovieSummary(movie); });
    const MovieSummary summary = co_await reading;
    if (alive.expired()) co_return;
    --loading_;
    if (generation != generation_) co_return;
    if (!summary.problem.empty()) {
        // The refused movie is given back; a working earlier choice stays the source.
        DesktopRecordingCoordinator& coordinator = *services_.coordinator;
        if (coordinator.importedVideoURL() == movie) {
            coordinator.setImportedVideoURL(earlier.movie);
            coordinator.setScreenSourceMode(earlier.source);
        }
        problem_->setText(QString::fromStdString(summary.problem));
        problem_->show();
        if (earlier.movie) load(*earlier.movie, ++generation_, {});
        refresh();
        emit summaryShown();
        co_return;
    }
    info_ = QString::fromStdString(movieInfoLine(summary.naturalSize, summary.duration));
    thumbnail_ = summary.thumbnail;
    refresh();
    emit summaryShown();
}

void ImportVideoSelectionView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Theme::surfacePrimary());
}

}  // namespace zelvo
