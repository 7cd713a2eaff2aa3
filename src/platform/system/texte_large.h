#pragma once

#include <filesystem>
#include <string>

namespace qova::platform {

// UTF-8 text as the UTF-16 the Windows API takes.
inline std::wstring large(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

}  // namespace qova::platform
