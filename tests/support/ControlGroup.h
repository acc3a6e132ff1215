#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// A memory control group of the test's own, made below the test process's group with a limit,
// and removed when it goes (once no process is left in it). Making one needs the right to (the
// superuser, or a delegated hierarchy): where it cannot be made, Folder() is empty and WhyNot()
// tells why, for the test to skip.
class CTestControlGroup {
public:
    explicit CTestControlGroup(size_t limit);
    CTestControlGroup(const CTestControlGroup&) = delete;
    CTestControlGroup& operator=(const CTestControlGroup&) = delete;
    ~CTestControlGroup();

    const std::string& Folder() const { return folder_; }
    const std::string& WhyNot() const { return whyNot_; }
    // The processes of the group the kernel has ended for its limit so far.
    long OomKills() const;
    // Moves the calling process into the group.
    bool Join() const;

private:
    std::string folder_;
    std::string whyNot_;
    bool version1_ = false;
};

}  // namespace testsupport
