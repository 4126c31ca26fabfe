// Numbers computed by a numpy script: the script prints them separated by
// blanks or line breaks; the helper runs it and reads them back.
#pragma once

#include <sstream>

#include "python_image.h"

/// Runs `script`; `out` gets every number it printed. False (with the
/// script's output in `error`) when it failed.
inline bool PythonNumbers(const std::string& script, std::vector<double>* out, std::string* error)
{
    std::string text;
    if (!RunPythonScript(script, &text, error))
        return false;
    std::istringstream in(text);
    double d;
    while (in >> d)
        out->push_back(d);
    return true;
}
