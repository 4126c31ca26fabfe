// Numbers computed by a numpy script: the script prints them separated by
// blanks or line breaks; the helper runs it and reads them back.
#pragma once

#include <sstream>

#include "python_image.h"

/// Runs `script`; `out` gets every number it printed. False (with the
/// script's output in `error`) when it failed.
inline bool PythonNumbers(const std::string& script, std::vector<double>* out, std::string* error)
{
    static int calls = 0;
    std::string path = ::testing::TempDir() + "kinet_reference_numbers_" + std::to_string(getpid()) + "_" +
                       std::to_string(++calls) + ".py";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string text;
    if (RunPythonFile(path, &text) != 0) {
        *error = text;
        return false;
    }
    std::istringstream in(text);
    double d;
    while (in >> d)
        out->push_back(d);
    return true;
}
