#include "platform/speech/SpeechRecognizerVosk.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/speech/SpeechError.h"
#include "platform/speech/VoskResult.h"

namespace zelvo {
namespace {

// Sound is handed over in pieces of this many samples (half a second), so the recogniser's
// endpointing sees the pauses as it would live.
constexpr std::size_t kPiece = kSpeechSampleRate / 2;

class VoskModel final : public SpeechModel, public std::enable_shared_from_this<VoskModel> {
public:
    VoskModel(std::shared_ptr<const VoskApi> api, VoskModelHandle* model)
        : api_(std::move(api)), model_(model) {}
    ~VoskModel() override { api_->modelFree(model_); }

    std::string engineName() const override { return "vosk"; }
    std::unique_ptr<SpeechRecognizer> makeRecognizer() const override;

    const VoskApi& api() const { return *api_; }
    VoskModelHandle* handle() const { return model_; }

private:
    std::shared_ptr<const VoskApi> api_;
    VoskModelHandle* model_;
};

class VoskRecognizer final : public SpeechRecognizer {
public:
    explicit VoskRecognizer(std::shared_ptr<const VoskModel> model) : model_(std::move(model)) {}
    ~VoskRecognizer() override { close(); }

    std::vector<SpeechWord> recognize(std::span<const std::int16_t> samples) override {
        open(false);
        std::vector<SpeechWord> words;
        for (std::size_t at = 0; at < samples.size(); at += kPiece)
            accept(samples.subspan(at, std::min(kPiece, samples.size() - at)), words);
        append(parseVoskResult(api().finalResult(recognizer_)), words);
        close();
        return words;
    }

    void startStream(SpeechStreamOptions options) override {
        // A fresh recogniser counts its times from the stream's start.
        options_ = options;
        open(options.partialResults);
    }

    SpeechStreamUpdate acceptStream(std::span<const std::int16_t> samples) override {
        if (!recognizer_) open(options_.partialResults);
        SpeechStreamUpdate update;
        accept(samples, update.finalWords);
        if (options_.partialResults) update.partialWords = parseVoskResult(api().partialResult(recognizer_));
        return update;
    }

    std::vector<SpeechWord> finishStream() override {
        if (!recognizer_) return {};
        std::vector<SpeechWord> words = parseVoskResult(api().finalResult(recognizer_));
        close();
        return words;
    }

private:
    const VoskApi& api() const { return model_->api(); }

    void open(bool partialWords) {
        close();
        recognizer_ = api().recognizerNew(model_->handle(), static_cast<float>(kSpeechSampleRate));
        if (recognizer_ == nullptr)
            throw speechError(SpeechErrorCode::recognitionFailed,
                              "The speech recogniser could not be started.");
        api().recognizerSetWords(recognizer_, 1);
        api().recognizerSetPartialWords(recognizer_, partialWords ? 1 : 0);
    }

    void close() {
        if (recognizer_) api().recognizerFree(recognizer_);
        recognizer_ = nullptr;
    }

    void accept(std::span<const std::int16_t> samples, std::vector<SpeechWord>& words) {
        for (std::size_t at = 0; at < samples.size(); at += kPiece) {
            const auto piece = samples.subspan(at, std::min(kPiece, samples.size() - at));
            const int ended =
                api().acceptWaveformS(recognizer_, piece.data(), static_cast<int>(piece.size()));
            if (ended < 0)
                throw speechError(SpeechErrorCode::recognitionFailed, "Speech recognition failed.");
            if (ended == 1) append(parseVoskResult(api().result(recognizer_)), words);
        }
    }

    static void append(std::vector<SpeechWord> found, std::vector<SpeechWord>& into) {
        into.insert(into.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }

    std::shared_ptr<const VoskModel> model_;
    VoskRecognizerHandle* recognizer_ = nullptr;
    SpeechStreamOptions options_;
};

std::unique_ptr<SpeechRecognizer> VoskModel::makeRecognizer() const {
    return std::make_unique<VoskRecognizer>(shared_from_this());
}

}  // namespace

bool isVoskModelFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "am" / "final.mdl", error) ||
           std::filesystem::is_regular_file(folder / "final.mdl", error);
}

std::shared_ptr<SpeechModel> loadVoskModel(std::shared_ptr<const VoskApi> api,
                                           const std::filesystem::path& folder) {
    if (!api) throw speechError(SpeechErrorCode::engineUnavailable, "The Vosk library is not installed.");
    VoskModelHandle* model = api->modelNew(folder.c_str());
    if (model == nullptr)
        throw speechError(SpeechErrorCode::modelUnavailable,
                          "No speech model could be loaded from " + folder.string() + ".");
    return std::make_shared<VoskModel>(std::move(api), model);
}

}  // namespace zelvo
