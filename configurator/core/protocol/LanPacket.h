#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One packet in memory: a kind (0 to 3; the stream protocol uses 2 for a request going to the
// device and 3 for an answer coming from it) and its data.
class CLanPacket {
public:
    static constexpr int kMaxKind = 3;
    static constexpr int kRequestKind = 2;
    static constexpr int kAnswerKind = 3;

    // Fails for a kind above 3, a negative length or missing data; the packet is then empty.
    bool Assign(int kind, const void* data, long length);
    bool CopyFrom(const CLanPacket& other);
    void Clear();

    int GetKind() const { return kind_; }
    size_t GetDataLength() const { return kind_ > kMaxKind ? 0 : data_.size(); }
    // Null when the packet holds no data.
    const uint8_t* GetData() const { return data_.empty() ? nullptr : data_.data(); }
    uint8_t* GetMutableData() { return data_.empty() ? nullptr : data_.data(); }
    bool IsEmpty() const { return data_.empty(); }

private:
    int kind_ = 0;
    std::vector<uint8_t> data_;
};
