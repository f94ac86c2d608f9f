#pragma once
// Whether work inside one task may be split over more threads. A thread that is already one of
// several running such tasks side by side (the export composes a frame per core) turns it off for
// itself: splitting each frame again only adds wake-ups and hand-offs. Per thread.

namespace zelvo {

class InnerParallelism {
public:
    static bool allowed();

    // Keeps the calling thread's work on that thread while it lives.
    class Off {
    public:
        Off();
        ~Off();
        Off(const Off&) = delete;
        Off& operator=(const Off&) = delete;

    private:
        bool previous_;
    };
};

}  // namespace zelvo
