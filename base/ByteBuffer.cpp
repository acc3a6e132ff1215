/*
 * Implements a byte buffer that either owns a vector of bytes or reads memory it was laid over,
 * with data_ pointing at whichever holds the bytes. Appends grow the vector and write at its end.
 * Reads copy from data_ at the cursor and move the cursor forward, so one buffer can be filled and
 * then read back. Copies duplicate owned bytes but share a viewed pointer. Moves hand over the
 * vector and leave the source empty and owning.
 */
#include "base/ByteBuffer.h"

#include <cstring>
#include <new>

CByteBuffer CByteBuffer::View(const void* data, size_t length) {
    CByteBuffer b;
    b.data_ = static_cast<const uint8_t*>(data);
    // A null pointer gets length 0, so reads from a null view fail instead of touching memory.
    b.length_ = data != nullptr ? length : 0;
    b.view_ = true;
    return b;
}

CByteBuffer CByteBuffer::Copy(const void* data, size_t length) {
    CByteBuffer b;
    b.AppendBytes(data, length);
    return b;
}

CByteBuffer::CByteBuffer(const CByteBuffer& other) {
    *this = other;
}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other) {
    if (this == &other) {
        return *this;
    }
    view_ = other.view_;
    length_ = other.length_;
    cursor_ = other.cursor_;
    if (view_) {
        own_.clear();
        data_ = other.data_;
    } else {
        // Owned bytes are copied and data_ is pointed at this buffer's own vector; keeping other's
        // pointer would leave this buffer reading storage it does not own.
        own_.assign(other.data_, other.data_ + other.length_);
        data_ = own_.data();
    }
    return *this;
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept {
    *this = std::move(other);
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    own_ = std::move(other.own_);
    view_ = other.view_;
    // Moving a vector keeps its heap block, so own_.data() here addresses the bytes the source
    // held.
    data_ = view_ ? other.data_ : own_.data();
    length_ = other.length_;
    cursor_ = other.cursor_;
    // The source is left as an empty owning buffer, so it can be appended to again.
    other.own_.clear();
    other.data_ = nullptr;
    other.length_ = other.cursor_ = 0;
    other.view_ = false;
    return *this;
}

bool CByteBuffer::Reserve(size_t extra) {
    if (view_) {
        return false;
    }
    try {
        // Grows to the final size in one step, and AppendBytes then writes into the new tail;
        // std::bad_alloc becomes a false return.
        own_.resize(length_ + extra);
    } catch (const std::bad_alloc&) {
        return false;
    }
    data_ = own_.data();
    return true;
}

bool CByteBuffer::AppendBytes(const void* data, size_t length) {
    if (length == 0) {
        // An empty append succeeds on an owner and fails on a view, just as a nonempty one would.
        return !view_;
    }
    if (data == nullptr || !Reserve(length)) {
        return false;
    }
    std::memcpy(own_.data() + length_, data, length);
    length_ += length;
    return true;
}

bool CByteBuffer::AppendByte(uint8_t value) {
    return AppendBytes(&value, 1);
}

bool CByteBuffer::AppendU16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return AppendBytes(b, sizeof(b));
}

bool CByteBuffer::AppendU32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return AppendBytes(b, sizeof(b));
}

bool CByteBuffer::AppendRest(const CByteBuffer& other) {
    if (&other == this) {
        // Appending to itself can reallocate own_ and move the bytes GetCurrent points at, so the
        // unread rest is copied first.
        CByteBuffer copy = Copy(GetCurrent(), GetRemaining());
        return AppendBytes(copy.GetData(), copy.GetLength());
    }
    return AppendBytes(other.GetCurrent(), other.GetRemaining());
}

bool CByteBuffer::ReadBytes(void* out, size_t length) {
    if (GetRemaining() < length) {
        return false;
    }
    if (length != 0) {
        std::memcpy(out, data_ + cursor_, length);
    }
    cursor_ += length;
    return true;
}

bool CByteBuffer::ReadByte(uint8_t& value) {
    return ReadBytes(&value, 1);
}

bool CByteBuffer::ReadU16(uint16_t& value) {
    uint8_t b[2];
    if (!ReadBytes(b, sizeof(b))) {
        return false;
    }
    // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
    value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool CByteBuffer::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(b, sizeof(b))) {
        return false;
    }
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool CByteBuffer::Skip(size_t length) {
    if (GetRemaining() < length) {
        return false;
    }
    cursor_ += length;
    return true;
}

void CByteBuffer::SetLength(size_t length) {
    if (length > length_) {
        return;  // only cuts
    }
    length_ = length;
    // A view only shortens length_; the foreign memory is left as it is.
    if (!view_) {
        own_.resize(length);
        data_ = own_.data();
    }
    if (cursor_ > length_) {
        cursor_ = length_;
    }
}

void CByteBuffer::Clear() {
    own_.clear();
    // After Clear the buffer is an empty owner whatever it was before, so appends work again.
    data_ = view_ ? nullptr : own_.data();
    view_ = false;
    length_ = cursor_ = 0;
}
