#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/python_checker.h"

namespace ferolin::test {

// Whether the independent DXF checker (/usr/bin/python3 with ezdxf) is installed.
inline bool EzdxfAvailable() {
    static const bool available = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
    return available;
}

// Runs a Python script with ezdxf imported and sys.argv[1] = `file`; its standard output. No result
// when the checker is missing; when the script fails, a text that says so (which no expected output
// matches).
inline std::optional<std::string> RunEzdxf(const std::string& script, const std::filesystem::path& file) {
    if (!EzdxfAvailable()) return std::nullopt;
    return RunPythonChecker("import sys, ezdxf\nf = sys.argv[1]\n" + script, file, "ezdxf", true);
}

// A script for RunEzdxf that prints the lines and texts of model space, one per line, coordinates
// with repr: "LINE layer x1 y1 x2 y2" and "TEXT layer x y height rotation text", and the version first.
inline const char* kEzdxfDumpLinesAndTexts =
    "doc = ezdxf.readfile(f)\n"
    "print(doc.dxfversion, doc.header.get('$DWGCODEPAGE', ''))\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        s, n = e.dxf.start, e.dxf.end\n"
    "        print('LINE', e.dxf.layer, repr(s.x), repr(s.y), repr(n.x), repr(n.y))\n"
    "    elif t == 'TEXT':\n"
    "        p = e.dxf.insert\n"
    "        print('TEXT', e.dxf.layer, repr(p.x), repr(p.y), repr(e.dxf.height), repr(e.dxf.rotation), e.dxf.text)\n"
    "    else:\n"
    "        print(t)\n";

inline void NoteEzdxfMissing() {
    std::fprintf(stderr,
                 "note: /usr/bin/python3 with ezdxf is not installed; the check with an independent "
                 "DXF reader is skipped\n");
}

}  // namespace ferolin::test
