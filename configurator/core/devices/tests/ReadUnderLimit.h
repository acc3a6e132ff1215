#pragma once

#include <cstddef>
#include <cstdint>

// What the child process read_under_limit (ReadUnderLimit.cpp) and MemoryLimitTest share: the
// files the test writes and the child reads, and the child's exit codes.

// How the read ended.
enum ReadOutcome {
    kReadWhole = 10,           // everything was read and made
    kReadRefusedReading = 11,  // refused while the file was read or parsed
    kReadRefusedMaking = 12,   // refused while its objects (or texts) were made from it
    kReadWrong = 20,           // anything else: half made, not told, or told otherwise
};

// The objects of the store, each a listitem of its ID and type alone: a store is read only when
// memory can hold about 16 times its size, and so many objects take more than that once made,
// so that the limit falls inside the making of them.
inline constexpr size_t kStoreObjects = 15000;
inline constexpr const char* kReadType = "SPI.TEST.01";
// The value of a template, far larger than everything else, so that the limit falls inside its
// reading. The plug-in has no parameter of this id and keeps none of it: the
// memory runs out on the program's side.
inline constexpr size_t kBigSize = size_t{8} << 20;
inline constexpr const char* kBigVar = "65000";
// A parameter that every stored object and the template set.
inline constexpr int32_t kTemplateParameter = 257;
inline constexpr const char* kStoredValue = "5";
inline constexpr const char* kTemplateValue = "9";
// The tab text "Tab" of the type: this many windows-1251 letters Ж, twice as long in UTF-8.
inline constexpr size_t kTabTextSize = kBigSize;
