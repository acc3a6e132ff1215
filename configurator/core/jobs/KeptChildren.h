#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCommandJobHost;
class CDeviceObject;
class TiXmlElement;

// What the program alone holds of a transmitter's partitions, control panels and extension
// modules (names, configuration keys, parameters no block carries), kept while a configuration
// answer rebuilds them: a child that comes back at its place and of its type takes it over.
class CKeptChildren {
public:
    CKeptChildren();
    CKeptChildren(const CKeptChildren&) = delete;
    CKeptChildren& operator=(const CKeptChildren&) = delete;
    ~CKeptChildren();

    // Copies every partition, control panel and extension module below the transmitter, in
    // the form the store keeps them. Throws std::bad_alloc when memory runs out for a copy, in
    // the program or in the plug-in that tells a child's values.
    void Keep(const CCommandJobHost& host, CDeviceObject* transmitter);
    // Gives a new child what the first kept child of its type at that place (a partition's or a
    // module's Address; a panel's Address and Partition) held; each kept child is given once.
    // The caller sets the place and what the device reports afterwards. False when the child
    // does not take what was kept for it (it is half made then); true when it does or nothing
    // was kept for it.
    bool Restore(CDeviceObject* child, int32_t address, int32_t partition);

private:
    struct Kept {
        std::string typeId;
        int kind = 0;
        int32_t address = 0;
        int32_t partition = 0;
        std::unique_ptr<TiXmlElement> item;
    };
    std::vector<Kept> kept_;
};
