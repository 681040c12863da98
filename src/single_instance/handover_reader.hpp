#pragma once
// Reads one hand-over message as its bytes arrive, in whatever pieces the connection gives them,
// so that the running instance never waits on a slow or stalled second launch.

#include <optional>
#include <string>
#include <string_view>

#include "single_instance/handover_message.hpp"

namespace hxqd::single_instance {

class HandoverReader {
public:
    enum class State { NeedMore, Complete, Refused };

    // Takes the next bytes of the connection. Bytes after a complete message, or after a refusal,
    // are ignored. A header with another tag or a larger payload than allowed is refused at once.
    State feed(std::string_view bytes);

    State state() const { return state_; }
    // How many more bytes the message needs (an upper bound until the header is complete).
    std::size_t wanted() const;
    // The second launch; only in the Complete state.
    const SecondLaunch& launch() const { return launch_; }

private:
    State state_ = State::NeedMore;
    std::string received_;
    std::optional<MessageHeader> header_;
    SecondLaunch launch_;
};

}  // namespace hxqd::single_instance
