#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/FileHelpers.h"
#include "base/MemoryRoom.h"

// The store and the templates are files the program writes and reads back, and the store grows
// with the user's tree: no fixed size bound may lock the user out of one. They are read whatever
// their size as long as memory can hold what they become.

// Under a limit of the address space, a loaded store takes about this many times its file's size
// of it: the document, the device objects and their plug-in objects, and the items of the tree.
// An allocation the limit refuses is a failure the load reports, so the size alone is a bound
// enough there.
inline constexpr size_t kMemoryPerStoreByte = 16;

// In memory, where the kernel ends the process that outgrows the machine or its control group,
// the load is estimated from what the text holds, so that the estimate covers the densest store:
// a store of small listitems with the fixed vars alone takes about 20 times its text, one the
// program wrote 16.5 times, one of bare listitems 90 to 140 times, one of long names 5 times.
// Measured as the peak of the window's control group once the tree is shown, on the delivered
// plug-ins and on texts made dense on purpose (empty elements, many attributes, comments, texts
// of one character), the figures below estimate at least 5 % above each of them, and 12 % above
// the small listitems and 18 % above a store the program wrote:
//  - for each KiB of the text, what reading it and the document's copy of it take, and for each
//    KiB of the texts between the marks what the objects and the tree copy of them on top;
inline constexpr size_t kMemoryPerKiB = 2560;
inline constexpr size_t kMemoryPerTextKiB = 3072;
//  - for each node (an element, a comment, a declaration), each text and each attribute ('='):
//    the document's node and the value the objects keep of it;
inline constexpr size_t kMemoryPerNode = 240;
inline constexpr size_t kMemoryPerText = 120;
inline constexpr size_t kMemoryPerAttribute = 130;
//  - for each listitem, beside its plug-in object (measured when the plug-ins are loaded): the
//    object's record, its entry in the plug-in host and its item in the tree.
inline constexpr size_t kMemoryPerItem = 1900;

// What the text of a store holds that its load takes memory for.
struct StoreTextCounts {
    size_t bytes = 0;
    size_t textBytes = 0;  // the bytes of the texts between the marks
    size_t nodes = 0;      // marks '<' but the ends of elements: elements, comments, declarations
    size_t texts = 0;      // texts after a mark's end ('>')
    size_t attributes = 0;
    // The listitems by their Type ("" for one whose Type was not found as plain text).
    std::map<std::string, size_t, std::less<>> itemsByType;

    size_t Items() const;
};
StoreTextCounts CountStoreText(std::string_view text);

// The memory that loading a store of these counts takes besides its plug-in objects, whose
// memory `pluginObject` tells for one object of a type.
size_t StoreLoadMemory(const StoreTextCounts& counts,
                       const std::function<size_t(std::string_view typeId)>& pluginObject = {});

// The bounds of reading a store or a template by its size alone, when the rest of the program
// needs `roomToLeave` bytes of address space and `memoryToLeave` bytes of memory beside it: a
// file whose text alone would outgrow the machine's memory is too large; one whose text alone
// would outgrow what the control groups or the process's limits leave it now finds no room.
WholeFileBounds StoreFileBounds(const MemoryRoom& room, size_t roomToLeave, size_t memoryToLeave);

// Whether a load that takes `memory` bytes fits beside `memoryToLeave`: 0 when it does, EFBIG
// when the machine's memory could never hold it, ENOMEM when the control groups' limits do not
// leave room for it now.
int StoreMemoryRefusal(size_t memory, const MemoryRoom& room, size_t memoryToLeave);
