#pragma once
// Short notification sounds ("Tink" for a countdown tick, "Pop" when capture begins). The shell
// provides the real player. Thread: main thread.

#include <string_view>

namespace zelvo {

class SystemSounds {
public:
    static constexpr std::string_view tink = "Tink";
    static constexpr std::string_view pop = "Pop";

    virtual ~SystemSounds() = default;
    virtual void play(std::string_view name) = 0;
};

}  // namespace zelvo
