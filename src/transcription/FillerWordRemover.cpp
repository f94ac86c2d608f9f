#include "transcription/FillerWordRemover.h"

#include <algorithm>
#include <limits>

#include <QString>

namespace zelvo::FillerWordRemover {
namespace {

constexpr double kLeadIn = 0.05;
constexpr double kTail = 0.08;
constexpr double kGuard = 0.04;
constexpr double kMinimumLength = 0.01;
constexpr double kMergeGap = 0.08;

using Word = const TranscriptionSegment::WordTiming*;

std::vector<Word> sortedWords(const std::vector<TranscriptionSegment>& segments) {
    std::vector<Word> words;
    for (const auto& segment : segments)
        for (const auto& word : segment.words) words.push_back(&word);
    std::stable_sort(words.begin(), words.end(), [](Word a, Word b) { return a->startTime < b->startTime; });
    return words;
}

}  // namespace

const std::vector<FillerWord>& fillerWords() {
    static const std::vector<FillerWord> table{
        {"um", 0.1},         {"uh", 0.1},       {"umm", 0.1},     {"uhh", 0.1},       {"er", 0.1},
        {"ah", 0.1},         {"like", 0.3},     {"basically", 0.3}, {"actually", 0.4}, {"literally", 0.4},
        {"you know", 0.5},   {"i mean", 0.5},   {"kind of", 0.6}, {"sort of", 0.6},   {"right", 0.7},
        {"so", 0.7},         {"well", 0.7},     {"just", 0.8},    {"really", 0.8},
    };
    return table;
}

double minimumAggressiveness(std::string_view text) {
    for (const auto& entry : fillerWords())
        if (entry.text == text) return entry.minimumAggressiveness;
    return -1;
}

std::string normalized(std::string_view word) {
    const QString lower = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())).toLower();
    // Punctuation outside the basic plane (rare) arrives as surrogate pairs; QChar judges each half.
    qsizetype begin = 0, end = lower.size();
    while (begin < end && lower.at(begin).isPunct()) ++begin;
    while (end > begin && lower.at(end - 1).isPunct()) --end;
    return lower.mid(begin, end - begin).toStdString();
}

std::set<Uuid> wordsToDelete(const std::vector<TranscriptionSegment>& segments, double aggressiveness) {
    const std::vector<Word> words = sortedWords(segments);
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (Word word : words) texts.push_back(normalized(word->word));
    std::set<Uuid> result;
    auto isFiller = [&](const std::string& text) {
        const double minimum = minimumAggressiveness(text);
        return minimum >= 0 && aggressiveness >= minimum;
    };
    std::size_t i = 0;
    while (i < words.size()) {
        if (i + 1 < words.size() && isFiller(texts[i] + " " + texts[i + 1])) {
            result.insert(words[i]->id);
            result.insert(words[i + 1]->id);
            i += 2;
            continue;
        }
        if (isFiller(texts[i])) result.insert(words[i]->id);
        ++i;
    }
    return result;
}

std::vector<TimeCut> smoothedCutRanges(const std::set<Uuid>& deleting,
                                       const std::vector<TranscriptionSegment>& allSegments) {
    if (deleting.empty()) return {};
    const std::vector<Word> words = sortedWords(allSegments);
    if (words.empty()) return {};
    std::vector<bool> deleted(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) deleted[i] = deleting.contains(words[i]->id);

    // The nearest kept word on each side, found in one pass each way.
    std::vector<double> previousBound(words.size()), nextBound(words.size());
    double bound = kGuard;  // a kept word ending at 0
    for (std::size_t i = 0; i < words.size(); ++i) {
        previousBound[i] = bound;
        if (!deleted[i]) bound = words[i]->startTime + words[i]->duration + kGuard;
    }
    bound = std::numeric_limits<double>::max();
    for (std::size_t i = words.size(); i-- > 0;) {
        nextBound[i] = bound;
        if (!deleted[i]) bound = words[i]->startTime - kGuard;
    }

    std::vector<std::pair<double, double>> ranges;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!deleted[i]) continue;
        const double s = words[i]->startTime, e = s + words[i]->duration;
        const double start = std::min(s, std::max(s - kLeadIn, previousBound[i]));
        const double end = std::max(e, std::min(e + kTail, nextBound[i]));
        if (start + kMinimumLength < end) ranges.emplace_back(std::max(start, 0.0), end);
    }
    if (ranges.empty()) return {};
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> merged{ranges.front()};
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].first <= merged.back().second + kMergeGap)
            merged.back().second = std::max(merged.back().second, ranges[i].second);
        else
            merged.push_back(ranges[i]);
    }
    std::vector<TimeCut> cuts;
    cuts.reserve(merged.size());
    for (const auto& [start, end] : merged) cuts.push_back({start, end - start});
    return cuts;
}

std::string_view levelName(double aggressiveness) {
    if (aggressiveness < 0.3) return "Low";
    if (aggressiveness < 0.6) return "Medium";
    if (aggressiveness < 0.85) return "High";
    return "Maximum";
}

}  // namespace zelvo::FillerWordRemover
