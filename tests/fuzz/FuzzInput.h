#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Takes a fuzz input apart: small numbers from its front, then pieces or the rest.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Remaining() const { return size_ - pos_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // At most `length` bytes.
    std::span<const uint8_t> Bytes(size_t length) {
        length = length < Remaining() ? length : Remaining();
        std::span<const uint8_t> piece(data_ + pos_, length);
        pos_ += length;
        return piece;
    }
    std::span<const uint8_t> Rest() { return Bytes(Remaining()); }
    std::string_view Text(size_t length) {
        std::span<const uint8_t> piece = Bytes(length);
        return {reinterpret_cast<const char*>(piece.data()), piece.size()};
    }
    std::string_view RestText() { return Text(Remaining()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Stops the run when a property does not hold: libFuzzer keeps the input, the seed run fails.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
    const std::string text(detail);  // a view may be empty and null
    std::fprintf(stderr, "property broken: %s\n%s\n", what, text.c_str());
    std::abort();
}

inline void Check(bool holds, const char* what, std::string_view detail = {}) {
    if (!holds) {
        Fail(what, detail);
    }
}

}  // namespace fuzz
