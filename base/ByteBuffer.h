#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A growable byte buffer with a read cursor. Numbers are little-endian. A buffer either owns
// its bytes (appends allowed) or is a reader laid over memory it does not own.
class CByteBuffer {
public:
    CByteBuffer() = default;
    // A reader over memory owned by someone else; it must outlive the buffer.
    static CByteBuffer View(const void* data, size_t length);
    // An owning buffer holding a copy of the bytes.
    static CByteBuffer Copy(const void* data, size_t length);

    CByteBuffer(const CByteBuffer& other);
    CByteBuffer& operator=(const CByteBuffer& other);
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    // Appends fail only on a reader laid over foreign memory (or when memory runs out).
    bool AppendByte(uint8_t value);
    bool AppendU16(uint16_t value);
    bool AppendU32(uint32_t value);
    bool AppendBytes(const void* data, size_t length);
    bool AppendRest(const CByteBuffer& other);  // the unread rest of another buffer

    // Reads fail, and move nothing, when fewer bytes remain than asked.
    bool ReadByte(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadBytes(void* out, size_t length);
    bool Skip(size_t length);

    // Cuts the length; the cursor moves back to the new end when it lies beyond it.
    void SetLength(size_t length);
    void Clear();
    void Rewind() { cursor_ = 0; }

    const uint8_t* GetData() const { return data_; }
    size_t GetLength() const { return length_; }
    size_t GetPosition() const { return cursor_; }
    size_t GetRemaining() const { return length_ - cursor_; }
    const uint8_t* GetCurrent() const { return data_ + cursor_; }
    std::span<const uint8_t> Bytes() const { return {data_, length_}; }
    // The bytes of an owning buffer for changing them in place (empty for a reader over foreign
    // memory).
    std::span<uint8_t> MutableBytes() {
        return view_ ? std::span<uint8_t>() : std::span<uint8_t>(own_.data(), length_);
    }
    bool IsOwner() const { return data_ == nullptr || data_ == own_.data(); }

private:
    bool Reserve(size_t extra);

    std::vector<uint8_t> own_;
    const uint8_t* data_ = nullptr;
    size_t length_ = 0;
    size_t cursor_ = 0;
    bool view_ = false;
};
