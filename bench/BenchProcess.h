#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

// Runs this executable again with `args` in a fresh process and returns the number the child
// printed as the first word of its standard output; nothing when the child fails, prints no
// number or runs longer than `limitMs` (it is then killed).
std::optional<double> RunSelf(const std::vector<std::string>& args, int limitMs);
// The same with every word the child printed, each a number, in order; nothing also when a word
// is no number.
std::optional<std::vector<double>> RunSelfNumbers(const std::vector<std::string>& args,
                                                  int limitMs);

// A value in kB of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 when it is missing.
double StatusBytes(const std::string& key);

// The text of a file ("" when it cannot be read), /proc files too.
std::string FileText(const std::string& path);
// CPU seconds of the GUI thread (the process's first thread) so far.
double GuiThreadCpuSeconds();

// Runs a program found on PATH with its standard input and output on `fd` and its standard
// error on /dev/null, in `folder`; its process id, or -1.
int SpawnOn(const std::vector<std::string>& args, int fd, const std::string& folder);

}  // namespace bench
