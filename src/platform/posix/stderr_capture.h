// Keeps what libraries print on standard error during one call (sound
// back-end probing, for instance) off the terminal, so it can go to the log.
#pragma once

#include <functional>
#include <string>

/// Runs `work` with standard error going to a temporary file; returns what
/// was written there meanwhile (empty when nothing was, or when standard
/// error could not be redirected and the text went to it as usual).
std::string StderrCapture_Run(const std::function<void()>& work);
