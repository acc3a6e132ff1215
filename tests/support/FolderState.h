#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <tuple>

namespace testsupport {

// Every regular file of a folder by name, with its bytes, its inode and its modification time
// (seconds, nanoseconds): equal states mean nothing was written there in between.
using FolderState = std::map<std::string, std::tuple<std::string, ino_t, long, long>>;

FolderState StateOf(const std::string& folder);

}  // namespace testsupport
