#pragma once
// Rational media time: a value counted in 1/timescale seconds, as every media stamp of the system.
// Plain value type, usable on any thread.

#include <compare>
#include <cstdint>
#include <string>

namespace zelvo {

class MediaTime {
public:
    enum class Kind : std::uint8_t { Invalid, Numeric, PositiveInfinity, NegativeInfinity, Indefinite };

    static constexpr std::int32_t kDefaultTimescale = 600;

    constexpr MediaTime() = default;
    constexpr MediaTime(std::int64_t value, std::int32_t timescale)
        : value_(value), timescale_(timescale), kind_(timescale > 0 ? Kind::Numeric : Kind::Invalid) {}

    static constexpr MediaTime invalid() { return {}; }
    static constexpr MediaTime zero() { return {0, 1}; }
    static constexpr MediaTime positiveInfinity() { return special(Kind::PositiveInfinity); }
    static constexpr MediaTime negativeInfinity() { return special(Kind::NegativeInfinity); }
    static constexpr MediaTime indefinite() { return special(Kind::Indefinite); }

    // Nearest value at the given timescale; a non-finite second count gives the matching infinity
    // (or invalid for NaN).
    static MediaTime fromSeconds(double seconds, std::int32_t timescale = kDefaultTimescale);

    constexpr std::int64_t value() const { return value_; }
    constexpr std::int32_t timescale() const { return timescale_; }
    constexpr Kind kind() const { return kind_; }
    constexpr bool isValid() const { return kind_ != Kind::Invalid; }
    constexpr bool isNumeric() const { return kind_ == Kind::Numeric; }
    constexpr bool isInfinite() const {
        return kind_ == Kind::PositiveInfinity || kind_ == Kind::NegativeInfinity;
    }
    constexpr bool isIndefinite() const { return kind_ == Kind::Indefinite; }

    // Seconds as a double; NaN for invalid and indefinite, +-inf for the infinities.
    double seconds() const;

    // The same instant at another timescale, rounded to nearest (half away from zero).
    MediaTime convertedTo(std::int32_t timescale) const;

    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
    MediaTime operator-() const;
    MediaTime& operator+=(const MediaTime& other) { return *this = *this + other; }
    MediaTime& operator-=(const MediaTime& other) { return *this = *this - other; }
    // Scaling keeps the timescale and rounds to nearest.
    MediaTime multipliedBy(double factor) const;
    MediaTime multipliedBy(std::int64_t numerator, std::int64_t denominator) const;

    // Total order: -inf < numeric < +inf < indefinite < invalid. Equal instants at different
    // timescales compare equal.
    std::strong_ordering operator<=>(const MediaTime& other) const;
    bool operator==(const MediaTime& other) const { return std::is_eq(*this <=> other); }

    std::string debugDescription() const;

private:
    static constexpr MediaTime special(Kind kind) {
        MediaTime t;
        t.kind_ = kind;
        t.timescale_ = 1;
        return t;
    }

    std::int64_t value_ = 0;
    std::int32_t timescale_ = 0;
    Kind kind_ = Kind::Invalid;
};

MediaTime min(const MediaTime& a, const MediaTime& b);
MediaTime max(const MediaTime& a, const MediaTime& b);

// A half-open span [start, start + duration).
struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;

    static MediaTimeRange invalid() { return {}; }
    static MediaTimeRange fromStartEnd(const MediaTime& start, const MediaTime& end) {
        return {start, end - start};
    }

    bool isValid() const { return start.isValid() && duration.isValid() && !(duration < MediaTime::zero()); }
    bool isEmpty() const { return !isValid() || duration == MediaTime::zero(); }
    MediaTime end() const { return start + duration; }
    bool contains(const MediaTime& time) const { return isValid() && !(time < start) && time < end(); }
    bool contains(const MediaTimeRange& other) const;
    // Empty (zero duration at the later start) when the ranges do not overlap.
    MediaTimeRange intersection(const MediaTimeRange& other) const;
    // The smallest range covering both.
    MediaTimeRange unionWith(const MediaTimeRange& other) const;

    bool operator==(const MediaTimeRange& other) const = default;
};

}  // namespace zelvo
