#include "platform/core/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace zelvo {
namespace {

__extension__ typedef __int128 Wide;  // exact products of 64-bit stamps

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Rounds n/d to nearest, halves away from zero; d > 0.
Wide roundedDivide(Wide n, Wide d) {
    const Wide q = n / d;
    const Wide r = n % d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= d) return n < 0 ? q - 1 : q + 1;
    return q;
}

MediaTime fromWide(Wide value, std::int32_t timescale) {
    if (value > kMax) return MediaTime::positiveInfinity();
    if (value < kMin) return MediaTime::negativeInfinity();
    return {static_cast<std::int64_t>(value), timescale};
}

// The timescale two numeric operands are combined at: their least common multiple when it fits,
// else the finer of the two.
std::int32_t commonTimescale(std::int32_t a, std::int32_t b) {
    if (a == b) return a;
    const std::int64_t l = std::lcm(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    if (l <= std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(l);
    return std::max(a, b);
}

Wide rescaled(const MediaTime& t, std::int32_t timescale) {
    if (t.timescale() == timescale) return t.value();
    return roundedDivide(static_cast<Wide>(t.value()) * timescale, t.timescale());
}

int rank(const MediaTime& t) {
    switch (t.kind()) {
        case MediaTime::Kind::NegativeInfinity:
            return 0;
        case MediaTime::Kind::Numeric:
            return 1;
        case MediaTime::Kind::PositiveInfinity:
            return 2;
        case MediaTime::Kind::Indefinite:
            return 3;
        case MediaTime::Kind::Invalid:
            return 4;
    }
    return 4;
}

}  // namespace

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale) {
    if (timescale <= 0 || std::isnan(seconds)) return invalid();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    const long double scaled = static_cast<long double>(seconds) * timescale;
    if (scaled >= static_cast<long double>(kMax)) return positiveInfinity();
    if (scaled <= static_cast<long double>(kMin)) return negativeInfinity();
    return {static_cast<std::int64_t>(std::llround(scaled)), timescale};
}

double MediaTime::seconds() const {
    switch (kind_) {
        case Kind::Numeric:
            return static_cast<double>(value_) / timescale_;
        case Kind::PositiveInfinity:
            return std::numeric_limits<double>::infinity();
        case Kind::NegativeInfinity:
            return -std::numeric_limits<double>::infinity();
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

MediaTime MediaTime::convertedTo(std::int32_t timescale) const {
    if (!isNumeric()) return *this;
    if (timescale <= 0) return invalid();
    return fromWide(rescaled(*this, timescale), timescale);
}

MediaTime MediaTime::operator+(const MediaTime& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    if (isIndefinite() || other.isIndefinite()) return indefinite();
    if (isInfinite() || other.isInfinite()) {
        if (isInfinite() && other.isInfinite() && kind_ != other.kind_) return invalid();
        return isInfinite() ? *this : other;
    }
    const std::int32_t ts = commonTimescale(timescale_, other.timescale_);
    return fromWide(rescaled(*this, ts) + rescaled(other, ts), ts);
}

MediaTime MediaTime::operator-() const {
    switch (kind_) {
        case Kind::Numeric:
            if (value_ == kMin) return positiveInfinity();
            return {-value_, timescale_};
        case Kind::PositiveInfinity:
            return negativeInfinity();
        case Kind::NegativeInfinity:
            return positiveInfinity();
        default:
            return *this;
    }
}

MediaTime MediaTime::operator-(const MediaTime& other) const { return *this + (-other); }

MediaTime MediaTime::multipliedBy(double factor) const {
    if (!isValid() || isIndefinite() || std::isnan(factor)) {
        return std::isnan(factor) ? invalid() : *this;
    }
    if (isInfinite()) {
        if (factor == 0) return invalid();
        return (factor > 0) ? *this : -*this;
    }
    const double s = static_cast<double>(value_) * factor;
    if (std::isinf(s)) return s > 0 ? positiveInfinity() : negativeInfinity();
    const long double v = static_cast<long double>(value_) * factor;
    if (v >= static_cast<long double>(kMax)) return positiveInfinity();
    if (v <= static_cast<long double>(kMin)) return negativeInfinity();
    return {static_cast<std::int64_t>(std::llround(v)), timescale_};
}

MediaTime MediaTime::multipliedBy(std::int64_t numerator, std::int64_t denominator) const {
    if (denominator == 0) return invalid();
    if (!isNumeric()) return multipliedBy(static_cast<double>(numerator) / static_cast<double>(denominator));
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return fromWide(roundedDivide(static_cast<Wide>(value_) * numerator, denominator), timescale_);
}

std::strong_ordering MediaTime::operator<=>(const MediaTime& other) const {
    const int ra = rank(*this);
    const int rb = rank(other);
    if (ra != rb || ra != 1) return ra <=> rb;
    const Wide lhs = static_cast<Wide>(value_) * other.timescale_;
    const Wide rhs = static_cast<Wide>(other.value_) * timescale_;
    return lhs <=> rhs;
}

std::string MediaTime::debugDescription() const {
    switch (kind_) {
        case Kind::Numeric:
            return std::to_string(value_) + "/" + std::to_string(timescale_);
        case Kind::PositiveInfinity:
            return "+inf";
        case Kind::NegativeInfinity:
            return "-inf";
        case Kind::Indefinite:
            return "indefinite";
        case Kind::Invalid:
            break;
    }
    return "invalid";
}

MediaTime min(const MediaTime& a, const MediaTime& b) { return b < a ? b : a; }
MediaTime max(const MediaTime& a, const MediaTime& b) { return a < b ? b : a; }

bool MediaTimeRange::contains(const MediaTimeRange& other) const {
    if (!isValid() || !other.isValid()) return false;
    return !(other.start < start) && !(end() < other.end());
}

MediaTimeRange MediaTimeRange::intersection(const MediaTimeRange& other) const {
    if (!isValid() || !other.isValid()) return invalid();
    const MediaTime s = max(start, other.start);
    const MediaTime e = min(end(), other.end());
    if (e < s) return {s, MediaTime::zero()};
    return fromStartEnd(s, e);
}

MediaTimeRange MediaTimeRange::unionWith(const MediaTimeRange& other) const {
    if (!isValid()) return other;
    if (!other.isValid()) return *this;
    return fromStartEnd(min(start, other.start), max(end(), other.end()));
}

}  // namespace zelvo
