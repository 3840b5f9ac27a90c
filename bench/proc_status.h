#pragma once

#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in kB (VmRSS, VmHWM, ...), or -1.
inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

}  // namespace bench
