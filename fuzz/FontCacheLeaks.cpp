// The leaks LeakSanitizer reports at the end of a fuzz target that draws
// texts: the font caches Qt keeps for the life of a process once a text is
// drawn (font database, FreeType faces, HarfBuzz tables, fontconfig's
// configuration). They are not ours and do not grow with the inputs run.
// Linked into such a target, the suppressions hold however it is run:
// fuzzing, replaying its corpus under CTest, or by hand.

// The name is the sanitizer runtime's, which looks for it in the program.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\n"
           "leak:libfreetype.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfontconfig.so\n";
}
// NOLINTEND(bugprone-reserved-identifier)
