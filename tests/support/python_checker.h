#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace ferolin::test {

// Runs `script` with /usr/bin/python3 and sys.argv[1] = `file`; its standard output (and, with
// `withErrors`, its standard error). The script is written beside the file and removed afterwards. No
// result when the interpreter cannot be run; when the script fails, a text that says so (which no
// expected output matches).
inline std::optional<std::string> RunPythonChecker(const std::string& script, const std::filesystem::path& file,
                                                   const std::string& what, bool withErrors = false) {
    const std::filesystem::path scriptFile = file.string() + ".check.py";
    if (FILE* out = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    } else {
        return "cannot write the checker script";
    }
    const std::string command =
        "/usr/bin/python3 '" + scriptFile.string() + "' '" + file.string() + "'" + (withErrors ? " 2>&1" : "");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    const int status = ::pclose(pipe);
    std::filesystem::remove(scriptFile);
    if (status != 0) return what + " failed (status " + std::to_string(status) + "): " + output;
    return output;
}

}  // namespace ferolin::test
