/*
 * Gathers a message in two phases through one buffer: eight header bytes, then as many payload
 * bytes as the header announced.
 */
#include "single_instance/handover_reader.hpp"

#include <algorithm>

namespace hxqd::single_instance {

std::size_t HandoverReader::wanted() const {
    if (state_ != State::NeedMore) return 0;
    if (!header_) return kHandoverHeaderSize - received_.size();
    return header_->length - received_.size();
}

HandoverReader::State HandoverReader::feed(std::string_view bytes) {
    while (state_ == State::NeedMore && !bytes.empty()) {
        // With a five-byte payload, a ten-byte piece gives 8 to the header and 2 to the payload,
        // leaving wanted() at 3.
        const std::size_t take = std::min(wanted(), bytes.size());
        received_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (!header_ && received_.size() == kHandoverHeaderSize) {
            header_ = decodeHeader(received_);
            // Emptied so that the buffer's size counts payload bytes alone, as wanted() assumes.
            received_.clear();
            if (header_->tag != kHandoverTag || header_->length > kMaxHandoverPayload) {
                state_ = State::Refused;
                break;
            }
        }
        // An empty payload completes with the header itself.
        if (header_ && received_.size() == header_->length) {
            launch_ = decodePayload(received_);
            received_.clear();
            state_ = State::Complete;
        }
    }
    return state_;
}

}  // namespace hxqd::single_instance
