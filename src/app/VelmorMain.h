#pragma once

/// The whole program, as main() runs it: the Qt application on the command
/// line, the program-wide services of the desktop (message boxes, beeps,
/// the desktop's programs, the registry's stores) and the application's run
/// (CVelmorApp::Run). Answers the exit code.
[[nodiscard]] int RunVelmor(int argc, char** argv);
