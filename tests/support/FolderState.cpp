/*
 * Takes a snapshot of a folder's files by name, each with its bytes, inode and modification time,
 * so that states taken before and after can be compared.
 */
#include "FolderState.h"

#include <sys/stat.h>

#include <vector>

#include "base/FileHelpers.h"

namespace testsupport {

FolderState StateOf(const std::string& folder) {
    std::vector<std::string> names;
    FindFiles(folder, "*", names, false);
    FolderState state;
    for (const std::string& name : names) {
        const std::string path = JoinPath(folder, name);
        std::string bytes;
        ReadWholeFile(path, bytes);
        struct stat st {};
        ::stat(path.c_str(), &st);
        state[name] = {bytes, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    return state;
}

}  // namespace testsupport
