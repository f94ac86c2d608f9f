#include "platform/core/Log.h"
#include "platform/vision/FaceDetector.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <mutex>

namespace zelvo {

namespace {

constexpr const char* kCascadeFolder = "/usr/share/opencv4/haarcascades/";
constexpr int kDetectionWidth = 320;  // faces are found on a copy this wide

class CascadeFaceDetector final : public FaceDetector {
public:
    CascadeFaceDetector() {
        const std::string folder = kCascadeFolder;
        loaded_ = faces_.load(folder + "haarcascade_frontalface_default.xml") &&
                  eyes_.load(folder + "haarcascade_eye.xml");
        if (!loaded_) log("[FaceDetector] cascades not found in " + folder);
    }

    std::optional<DetectedFace> detect(const PixelBuffer& picture) override {
        if (!loaded_) return std::nullopt;
        const cv::Mat bgra(picture.height(), picture.width(), CV_8UC4,
                           const_cast<std::uint8_t*>(picture.data()), picture.bytesPerRow());
        const double scale = std::min(1.0, double(kDetectionWidth) / picture.width());
        cv::Mat small, grey;
        cv::resize(bgra, small, {}, scale, scale, cv::INTER_AREA);
        cv::cvtColor(small, grey, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(grey, grey);

        std::lock_guard lock(mutex_);
        std::vector<cv::Rect> found;
        faces_.detectMultiScale(grey, found, 1.15, 4, 0, {24, 24});
        if (found.empty()) return std::nullopt;
        const cv::Rect face = *std::max_element(found.begin(), found.end(),
                                                [](auto& a, auto& b) { return a.area() < b.area(); });
        DetectedFace result;
        result.bounds = {face.x / scale, face.y / scale, face.width / scale, face.height / scale};
        // Eyes sit in the upper part of the face.
        const cv::Rect upper(face.x, face.y, face.width, face.height / 2 + 1);
        std::vector<cv::Rect> eyes;
        eyes_.detectMultiScale(grey(upper & cv::Rect(0, 0, grey.cols, grey.rows)), eyes, 1.1, 3, 0,
                               {std::max(6, face.width / 10), std::max(6, face.width / 10)});
        std::sort(eyes.begin(), eyes.end(), [](auto& a, auto& b) { return a.area() > b.area(); });
        if (eyes.size() > 2) eyes.resize(2);
        std::sort(eyes.begin(), eyes.end(), [](auto& a, auto& b) { return a.x < b.x; });
        for (const auto& e : eyes)
            result.eyes.push_back(
                {(upper.x + e.x) / scale, (upper.y + e.y) / scale, e.width / scale, e.height / scale});
        return result;
    }

private:
    std::mutex mutex_;
    cv::CascadeClassifier faces_;
    cv::CascadeClassifier eyes_;
    bool loaded_ = false;
};

}  // namespace

std::shared_ptr<FaceDetector> FaceDetector::createCascade() {
    return std::make_shared<CascadeFaceDetector>();
}

}  // namespace zelvo
