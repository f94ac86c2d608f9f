#pragma once
// The life of a reader: it only moves forward, from unknown to reading to one of the three ends.

namespace zelvo {

enum class ReaderStatus { Unknown = 0, Reading = 1, Completed = 2, Failed = 3, Cancelled = 4 };

}  // namespace zelvo
